// The steps of moving a camera onto this host's network, one finder job
// each.
#include "CameraMover.h"

#include <string.h>

#include <cstdio>
#include <utility>

#include <glib/gi18n.h>

#include "CameraRecord.h"
#include "Ipv4.h"
#include "Language.h"

namespace {

// A camera of the last search by its hardware address, or -1.
int IndexOf(CameraFinder& library, QVFFinderHandle hFinder, const std::string& mac)
{
    // The index holds for the current job alone: a search between two jobs may destroy the finder
    // and build a new list, so each step starts from the hardware address and looks the camera up
    // again. Text that is not twelve hexadecimal digits gives -1 before the library is asked.
    const std::optional<MAC_ADDR> address = ParseMac(mac);
    if (!hFinder || !address) return -1;
    return library.FindCameraIdxByMAC(hFinder, *address);
}

void Wipe(std::string& secret)
{
    // Clearing alone would set the length to zero and leave the characters in memory, and a plain
    // memset may be dropped as a dead store. An empty string passes through unchanged, so a second
    // wipe does no harm.
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

template <size_t N>
void SetText(char (&field)[N], const std::string& text)
{
    // N is the array's own size, so text too long for the field is cut to N - 1 characters and
    // still ends in a NUL. Going through "%s" keeps a percent sign in the text from being read as
    // a format.
    std::snprintf(field, N, "%s", text.c_str());
}

uint32_t LittleEndian32(const uint32_t& word)
{
    // Reads the bytes as they lie in the library's structure, so the result is the same whatever
    // the host's byte order: 60 EA 00 00 gives 0xEA60, which is 60000.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&word);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

std::string AdapterText(const char* field, size_t size)
{
    return std::string(FieldText(field, size));
}

PageCall Moved(const std::string& result, uint32_t waitMs = 0)
{
    // The wait counts only after "ok"; the refusals leave it at 0.
    return {"CompleteMove", {result, std::to_string(waitMs)}};
}

// What a camera fresh from the box takes.
constexpr const char* kFactoryUser = "admin";
constexpr const char* kFactoryPassword = "";

const char* VerifyName(int verified)
{
    if (verified == QVF_OK) return "ok";
    if (verified == QVF_ERR_AUTH) return "wrong-credentials";
    if (verified == QVF_ERR_AUTH_LOCKED) return "locked";
    // Any other code ends up here, so this answer does not prove that the camera was silent.
    return "no-answer";
}

}  // namespace

CameraMover::CameraMover(SharedFinder& finder, std::function<std::string()> nameServer)
    : finder(finder), nameServer(std::move(nameServer))
{
}

PageCall CameraMover::Verify(const std::string& mac, std::string& user, std::string& password)
{
    // Compared before the job starts, because the job wipes both texts before the answer is known.
    const bool factory = user == kFactoryUser && password == kFactoryPassword;
    const std::string result = finder.Use([&](CameraFinder& library, QVFFinderHandle hFinder) -> std::string {
        const int index = IndexOf(library, hFinder, mac);
        if (index < 0) return "no-camera";
        library.SetFinderCamAuth(hFinder, index, user.c_str(), password.c_str());
        // The finder has the credentials by now, so the texts are gone before the check with the
        // camera begins.
        Wipe(user);
        Wipe(password);
        const int verified = library.VerifyAuth(hFinder, index);
        if (verified == QVF_OK) return factory ? "factory" : "ok";
        // Nothing that was refused stays with the camera.
        library.SetFinderCamAuth(hFinder, index, nullptr, nullptr);
        return VerifyName(verified);
    });
    // The job leaves early with "no-camera" before it reaches its own wipes; these cover that
    // path.
    Wipe(user);
    Wipe(password);
    return {"CompleteVerify", {result}};
}

PageCall CameraMover::CheckFactoryPassword(const std::string& mac)
{
    // A camera already known to have its own password is answered "0" without a finder job, so it
    // sees no further attempt.
    const bool factory = !ownPassword.count(mac) &&
                         finder.Use([&](CameraFinder& library, QVFFinderHandle hFinder) {
                             const int index = IndexOf(library, hFinder, mac);
                             if (index < 0) return false;
                             library.SetFinderCamAuth(hFinder, index, kFactoryUser, kFactoryPassword);
                             const int verified = library.VerifyAuth(hFinder, index);
                             if (verified == QVF_OK) return true;
                             library.SetFinderCamAuth(hFinder, index, nullptr, nullptr);
                             // Only a plain refusal is remembered. A camera that was locked or did
                             // not answer has not shown that it has its own password, so a later
                             // call may ask it again.
                             if (verified == QVF_ERR_AUTH) ownPassword.insert(mac);
                             return false;
                         });
    return {"CameraFactoryPassword", {mac, factory ? "1" : "0"}};
}

PageCall CameraMover::SetFirstPassword(const std::string& mac, std::string& password)
{
    const std::string result = finder.Use([&](CameraFinder& library, QVFFinderHandle hFinder) -> std::string {
        const int index = IndexOf(library, hFinder, mac);
        if (index < 0) return "no-camera";
        // Only a camera that still takes its factory credentials gets one.
        library.SetFinderCamAuth(hFinder, index, kFactoryUser, kFactoryPassword);
        // Checked here although CheckFactoryPassword may have answered "1" earlier: the password
        // may have been set by someone else in the meantime.
        const int factory = library.VerifyAuth(hFinder, index);
        if (factory != QVF_OK) {
            library.SetFinderCamAuth(hFinder, index, nullptr, nullptr);
            if (factory == QVF_ERR_AUTH) {
                ownPassword.insert(mac);
                return "not-factory";
            }
            return VerifyName(factory);
        }
        _QVFFinderResult changed = {};
        // The request goes out under the factory credentials set above, so the new ones may
        // replace them in the finder only after the camera has agreed.
        if (library.ChangeAdminPassword(hFinder, index, password.c_str(), changed) != QVF_OK) return "not-taken";
        library.SetFinderCamAuth(hFinder, index, kFactoryUser, password.c_str());
        Wipe(password);
        // Noted before the new password is verified: the camera has accepted the change, so trying
        // the factory credentials again would count as a refusal even if the check below fails.
        ownPassword.insert(mac);
        const int verified = library.VerifyAuth(hFinder, index);
        if (verified == QVF_OK) return "ok";
        library.SetFinderCamAuth(hFinder, index, nullptr, nullptr);
        return "not-verified";
    });
    // Reached with the password still intact when the job ended before the change was accepted.
    Wipe(password);
    return {"CompleteFirstPassword", {result}};
}

PageCall CameraMover::ProbeNetwork(const std::string& mac)
{
    return finder.Use([&](CameraFinder& library, QVFFinderHandle hFinder) -> PageCall {
        const int index = IndexOf(library, hFinder, mac);
        _QVFAdapterInfo adapter = {};
        // The order matters: the adapter is asked for only with a valid index.
        if (index < 0 || library.GetCameraAdapter(hFinder, index, adapter) != 0)
            return {"CompleteProbe", {"no-camera", "", "", "", "", ""}};
        std::string server, address;
        // Neither lookup can fail the probe. An empty server or address tells the page that none
        // was found, and the result stays "ok".
        if (library.DHCPDiscover(hFinder, index, server) != 0) server.clear();
        if (library.GetFreeIP(hFinder, index, address) != 0) address.clear();
        // Mask and gateway are those of the host's adapter on which the camera was found, not the
        // camera's present settings, which may belong to another network.
        return {"CompleteProbe",
                {"ok", server, address, AdapterText(adapter.subnetMask, sizeof adapter.subnetMask),
                 AdapterText(adapter.gateway, sizeof adapter.gateway), nameServer()}};
    });
}

PageCall CameraMover::MoveByDHCP(const std::string& mac)
{
    return finder.Use([&](CameraFinder& library, QVFFinderHandle hFinder) -> PageCall {
        const int index = IndexOf(library, hFinder, mac);
        if (index < 0) return Moved("no-camera");
        // The other settings go back as Send has just read them, the old fixed address included.
        return Send(library, hFinder, index, mac, [](_QVFCamInfo& info) { info.dhcpEnabled = 1; });
    });
}

PageCall CameraMover::MoveToAddress(const std::string& mac, const AddressPlan& plan)
{
    return finder.Use([&](CameraFinder& library, QVFFinderHandle hFinder) -> PageCall {
        const int index = IndexOf(library, hFinder, mac);
        _QVFAdapterInfo adapter = {};
        if (index < 0 || library.GetCameraAdapter(hFinder, index, adapter) != 0) return Moved("no-camera");
        // Without a usable network on the adapter there is nothing to check the plan against.
        const std::optional<HostNetwork> host = NetworkOf(adapter);
        if (!host) return Moved("not-on-host-network");
        // Everything is checked before anything is sent.
        CheckedPlan checked;
        const PlanProblem problem = CheckPlan(plan, *host, checked);
        if (problem != PlanProblem::None) return Moved(PlanProblemName(problem));
        int holder = QVF_ADDRESS_FREE;
        // Two outcomes are kept apart: a failed call says nothing about the address and ends as
        // "no-camera", while a successful one reports through `holder` whether the address is in
        // use.
        if (library.CheckAddress(hFinder, index, Ipv4Text(checked.address), holder) != 0) return Moved("no-camera");
        if (holder != QVF_ADDRESS_FREE) return Moved("address-taken");
        // The change may refer to `checked` because Send applies it before it returns. The texts
        // are made from the checked numbers, not from what was typed in the plan.
        return Send(library, hFinder, index, mac, [&](_QVFCamInfo& info) {
            SetText(info.ipAddress, Ipv4Text(checked.address));
            SetText(info.subnetMask, Ipv4Text(checked.mask));
            SetText(info.gateway, Ipv4Text(checked.gateway));
            SetText(info.dns1, Ipv4Text(checked.dns));
            // The old network's second name server means nothing on this one.
            SetText(info.dns2, Ipv4Text(0));
            info.dhcpEnabled = 0;
        });
    });
}

PageCall CameraMover::Send(CameraFinder& library, QVFFinderHandle hFinder, int index, const std::string& mac,
                           const std::function<void(_QVFCamInfo&)>& change)
{
    _QVFCamInfo info = {};
    // The change is laid over freshly read settings, since the whole structure is sent; starting
    // from a zeroed one would blank every field the change does not set.
    if (library.GetCameraInfo(hFinder, index, info) != 0) return Moved("no-answer");
    change(info);
    _QVFFinderResult result = {};
    if (library.SetCameraInfo(hFinder, index, info, result) != 0) return Moved("not-taken");
    _QVFAdapterInfo adapter = {};
    // Remembered once the camera has taken the settings and before they are saved, so FindCamera
    // looks on this adapter even after "not-saved". If the adapter cannot be read, the move goes
    // on, and without an earlier entry FindCamera falls back to a general search.
    if (library.GetCameraAdapter(hFinder, index, adapter) == 0)
        movedOn[mac] = AdapterText(adapter.name, sizeof adapter.name);
    // Zeroed again so that the wait read below cannot be left over from the answer to
    // SetCameraInfo.
    result = {};
    if (library.CommitSettings(hFinder, index, result) != 0) return Moved("not-saved");
    const uint32_t waitMs = LittleEndian32(result.waitTime);
    // The name comes from the camera and may hold bytes that are not UTF-8; they are replaced
    // before the name enters a sentence shown to the user.
    std::string name = PageText(FieldText(info.cameraName, sizeof info.cameraName));
    if (name.empty()) name = _("The camera");
    const std::string address(FieldText(info.ipAddress, sizeof info.ipAddress));
    {
        // Written on the jobs' thread while another thread may be calling RestartNote. The note is
        // set only after the camera has confirmed the save.
        std::lock_guard<std::mutex> lock(restartMutex);
        restartNote = info.dhcpEnabled ? Sentence(_("{name} was restarting with its new settings: it comes back "
                                                    "with an address from your network's DHCP server."),
                                                  {{"name", name}})
                                       : Sentence(_("{name} was restarting with its new settings: it comes back "
                                                    "at {address}."),
                                                  {{"name", name}, {"address", address}});
    }
    // An announced 20000 ms is passed on as it is, while 600000 ms becomes 300000.
    return Moved("ok", waitMs < kLongestRestartMs ? waitMs : kLongestRestartMs);
}

std::string CameraMover::RestartNote() const
{
    std::lock_guard<std::mutex> lock(restartMutex);
    // The copy is made while the lock is still held, so the caller gets a whole sentence even if a
    // move replaces the note at that moment.
    return restartNote;
}

PageCall CameraMover::FindCamera(const std::string& mac)
{
    {
        std::lock_guard<std::mutex> lock(restartMutex);
        restartNote.clear();
    }
    return finder.Use([&](CameraFinder& library, QVFFinderHandle hFinder) -> PageCall {
        const auto moved = movedOn.find(mac);
        // A camera that was moved is looked for on its remembered adapter only, any other on
        // whatever FinderSearch covers. Without a finder the result is -1, which ends as
        // "not-found" like a failed search.
        const int searched = !hFinder                 ? -1
                             : moved != movedOn.end() ? library.FinderSearchAdapter(hFinder, moved->second)
                                                      : library.FinderSearch(hFinder);
        const int index = searched == 0 ? IndexOf(library, hFinder, mac) : -1;
        _QVFCamInfo info = {};
        if (index < 0 || library.GetCameraInfo(hFinder, index, info) != 0)
            return {"CompleteFind", {"not-found", "", ""}};
        _QVFAdapterInfo adapter = {};
        // Stays empty when the adapter cannot be read; ReachOf then judges the address without a
        // host network.
        std::optional<HostNetwork> host;
        if (library.GetCameraAdapter(hFinder, index, adapter) == 0) host = NetworkOf(adapter);
        const std::vector<std::string> record = CameraRecord(info);
        // Its new address was free when it was sent, or a DHCP server's to give.
        const Reach reach = ReachOf(record[2], host, false);
        // A camera that was found but cannot be reached still reports its address and port, with
        // the reason in place of "found". Positions 2 and 3 follow the order set by CameraRecord.
        return {"CompleteFind", {reach == Reach::Reachable ? "found" : ReachName(reach), record[2], record[3]}};
    });
}
