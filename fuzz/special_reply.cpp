// Replies to the commands with rules of their own: the credential check,
// the supported command list, the device information refresh and the two
// Tilvo state queries.
#include <memory>

#include "Harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fakenet::QuietStdout();
    return 0;
}

// Both selectors are drawn on every run, whichever command is picked, before the rest is parsed as
// datagrams. The layout of an input therefore does not depend on the command: a pick other than 1
// draws a capacity too and leaves it unused.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned pick = harness::Selector(data, size, 5);
    // The supported list's capacity, 0 to 255 entries.
    unsigned capacity = harness::Selector(data, size, 256);
    std::vector<fakenet::Datagram> datagrams = fakenet::Parse(data, size);
    harness::Camera camera;
    const uint16_t seq = harness::kSequence;
    // A copy of the record, taken before the session starts, so that case 2 can tell whether a
    // failed refresh changed anything.
    const _LANDAP_Device_Info before = camera.DeviceInfo();
    {
        fakenet::Session net(datagrams);
        switch (pick) {
        case 0: {
            int result = camera.VerifyAuthorization(seq);
            HARNESS_CHECK(result == credential_check::kAccepted ||
                          result == credential_check::kRefused ||
                          result == credential_check::kLocked ||
                          result == credential_check::kNoReply);
            // A refusal or a lock is not traced back to its datagram; acceptance must come from an
            // answer to this very request.
            if (result == credential_check::kAccepted)
                HARNESS_CHECK(harness::AnswersThisRequest(camera));
            break;
        }
        case 1: {
            // One entry more than the count handed in, so a capacity of 0 still gives an array
            // with an element in it.
            std::unique_ptr<unsigned short[]> list(new unsigned short[capacity + 1]);
            int count = static_cast<int>(capacity);
            int result = camera.GetSupportedCommand(list.get(), &count, seq);
            // The count goes in as the capacity. It comes back as a number of commands when the
            // list was copied or was too small, and must be untouched after the other three
            // results.
            HARNESS_CHECK(result == list_read::kCopied || result == list_read::kTooSmall ||
                          result == list_read::kNoReply || result == list_read::kRefused ||
                          result == list_read::kLocked);
            if (result == list_read::kCopied || result == list_read::kTooSmall)
                HARNESS_CHECK(count >= 0 && count <= CLANDAPObj::kMaxSupportedCommands);
            else
                HARNESS_CHECK(count == static_cast<int>(capacity));
            if (result == list_read::kCopied) {
                // After kTooSmall the count may exceed the capacity, so the entries are read back
                // for kCopied alone.
                HARNESS_CHECK(count <= static_cast<int>(capacity));
                for (int i = 0; i < count; ++i)
                    HARNESS_CHECK(IsOptionalCommand(list[i]));
            }
            break;
        }
        case 2: {
            int result = camera.UpdateCameraInfo(seq);
            HARNESS_CHECK(result == 0 || result == 1);
            if (result == 1) {
                HARNESS_CHECK(harness::AnswersThisRequest(camera));
            } else {
                // The comparison covers the whole record, so a refresh that fails halfway may not
                // leave even one byte of the new information behind.
                HARNESS_CHECK(std::memcmp(&before, &camera.DeviceInfo(), sizeof before) == 0);
            }
            break;
        }
        case 3: {
            std::unique_ptr<_TILVOEnable> enable(new _TILVOEnable());
            int result = camera.GetTilvoEnabled(enable.get(), seq);
            HARNESS_CHECK(result == state_query::kRead || result == state_query::kFailed ||
                          result == state_query::kNothingReceived);
            if (result == state_query::kRead)
                HARNESS_CHECK(harness::AnswersThisRequest(camera));
            break;
        }
        // Pick 4. As in case 3, kNothingReceived is a result apart from kFailed, and neither says
        // anything about the record.
        default: {
            std::unique_ptr<_TILVOProcStatus> state(new _TILVOProcStatus());
            int result = camera.TilvoQueryProcState(state.get(), seq);
            HARNESS_CHECK(result == state_query::kRead || result == state_query::kFailed ||
                          result == state_query::kNothingReceived);
            if (result == state_query::kRead)
                HARNESS_CHECK(harness::AnswersThisRequest(camera));
            break;
        }
        }
    }
    return 0;
}
