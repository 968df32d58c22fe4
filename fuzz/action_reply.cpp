// Replies to the commands that change a camera: whatever arrives, success
// and the camera's result words only come from this camera's answer to
// this request, and a refusal leaves the result as it was.
#include "Harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fakenet::QuietStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Empty input picks 0 with no datagrams, so that run meets pure silence. Value 13 has no case
    // of its own and falls to the default, a second way to reach ResetCamera.
    unsigned pick = harness::Selector(data, size, 14);
    std::vector<fakenet::Datagram> datagrams = fakenet::Parse(data, size);
    harness::Camera camera;
    // Sets the baseline for the checks below, which expect zero result words where no answer may
    // have changed them.
    camera.ClearLastResult();
    const uint16_t seq = harness::kSequence;
    int result = -1;
    {
        // The session covers just the one call and ends with this block, so the checks run with
        // the real network and clock back.
        fakenet::Session net(datagrams);
        switch (pick) {
        case 0: {
            // The request's contents stay zero here and in the similar cases; the input varies the
            // replies, not what is asked.
            _LANDAP_Basic_Set set = {};
            result = camera.SetCameraSetting(&set, seq);
            break;
        }
        case 1: {
            _NetworkSetting setting = {};
            result = camera.SetNetworkSetting(&setting, seq);
            break;
        }
        case 2:
            result = camera.ChangeAdminPassword("newuser", "newpass", seq);
            break;
        case 3:
            result = camera.CommitSettings(seq);
            break;
        case 4:
            result = camera.ResetCamera(seq);
            break;
        case 5:
            result = camera.FactoryResetCamera(seq);
            break;
        case 6: {
            _LANDAPAdvNetworkSettings settings = {};
            result = camera.SetCameraAdvNetwork(&settings, seq);
            break;
        }
        case 7: {
            _LANDAPDatetime datetime = {};
            result = camera.SetCameraDatetime(&datetime, seq);
            break;
        }
        case 8: {
            _LANDAPWirelessSettings settings = {};
            result = camera.SetCameraWireless(&settings, seq);
            break;
        }
        case 9: {
            _LANDAPSimpleWireless simple = {};
            result = camera.SetCameraSimpleWireless(&simple, seq);
            break;
        }
        case 10:
            result = camera.InitWirelessSiteSurvey(seq);
            break;
        case 11: {
            _TILVOEnable enable = {};
            enable.enableFlag = 1;
            result = camera.EnableTilvo(&enable, seq);
            break;
        }
        case 12:
            // The same command as case 2, but with a null user name.
            result = camera.ChangeAdminPassword(nullptr, "newpass", seq);
            break;
        default:
            result = camera.ResetCamera(seq);
            break;
        }
    }
    // Any value outside these four counts as a failure, so a new outcome has to be added here.
    HARNESS_CHECK(result == action_rule::kDone || result == action_rule::kRefused ||
                  result == action_rule::kErrorCode2 || result == action_rule::kNoReply);
    const _CmdResult& last = camera.LastResult();
    // An outcome other than kNoReply must rest on a reply with this camera's address and sequence
    // 0x1234. After kNoReply the packet buffer proves nothing, so it is not looked at.
    if (result != action_rule::kNoReply)
        HARNESS_CHECK(harness::AnswersThisRequest(camera));
    // Neither outcome may leave result words behind, so all three must still be zero. Nothing is
    // asserted here about the words after kRefused.
    if (result == action_rule::kNoReply || result == action_rule::kErrorCode2)
        HARNESS_CHECK(last.failureCode == 0 && last.resultValue == 0 && last.waitTime == 0);
    // Success rules out a failure code, while resultValue and waitTime may hold whatever the
    // camera sent.
    if (result == action_rule::kDone)
        HARNESS_CHECK(last.failureCode == 0);
    return 0;
}
