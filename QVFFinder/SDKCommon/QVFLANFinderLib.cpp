// The finder's methods, one per exported function, and the exported QVF
// functions themselves: one argument guard, one finder method, one table
// from the finder's status to the caller's result code.
#include "QVFLANFinderLib.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <new>
#include <thread>
#include <type_traits>

#include "AddressCheck.h"
#include "BCCommon.h"
#include "DHCPDiscover.h"
#include "Diagnostics.h"
#include "ExportedRecords.h"
#include "LANCamFinder.h"
#include "LinkProbe.h"

namespace {

// Room for a record of `needed` bytes; where there is none the size needed
// is written back.
bool HasRoom(uint32_t* size, uint32_t needed)
{
    // The size goes both ways: the caller's capacity on entry, the size needed on failure. With
    // 348 needed, a capacity of 100 becomes 348 and the answer is false, while 400 stays 400 and
    // the answer is true.
    if (*size >= needed)
        return true;
    *size = needed;
    return false;
}

// Views the caller's container as a full record. This works because the exported settings records
// start with the _QVFCamSettings header at offset 0. Nothing is checked here: the getters reach it
// after HasRoom has passed, the setters after the record was found to fit.
template <class Record>
Record* As(_QVFCamSettings* settings)
{
    return reinterpret_cast<Record*>(settings);
}

}  // namespace

CLANCamFinder::CLANCamFinder()
{
    // The time zone is read once per process, by the first conversion of a
    // clock text; reading it here keeps that out of the first camera
    // record, which a program running one command per process waits for.
    tzset();
}

CLANCamFinder::~CLANCamFinder() {}

// The reading and writing of one settings record, shared by the getters
// and setters below: the camera, the caller's record, the command.

template <class Record, class Wrap>
FinderStatus CLANCamFinder::ReadRecord(int index, uint32_t* size, uint32_t recordSize,
                                       EarlyHeader header,
                                       int (CLANDAPObj::*read)(Record*, unsigned short), Wrap wrap)
{
    // The camera is looked up before the other arguments are judged, so an unknown index gives
    // NoCamera even when the size is null or too small.
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return FinderStatus::NoCamera;
    // The exported getters that come here ask only for the record pointer, so a null size is
    // caught at this point and ends as -1, not as the -3 of a null record.
    if (!size)
        return FinderStatus::Failed;
    if (!HasRoom(size, recordSize))
        return FinderStatus::TooSmall;
    // The header goes into the caller's container before the camera is asked, so it is there even
    // when no good reply comes. A body size of 0, which an empty `{}` gives, turns this off for
    // records without a header and for getters that must leave the container alone until the reply
    // is in.
    if (header.bodySize != 0)
        exported::WriteHeader(header.settings, header.bodySize);
    // The reply is read into a zeroed local record, and `wrap` copies it out after an Ok status.
    // On any other status the body of the caller's record keeps its old contents.
    Record record = {};
    FinderStatus status = FromGetRule(cameraManager.Forward(*camera, read, &record));
    if (status == FinderStatus::Ok)
        wrap(record);
    return status;
}

template <class Record, class Unwrap>
FinderStatus CLANCamFinder::WriteRecord(int index, bool recordFits,
                                        int (CLANDAPObj::*write)(Record*, unsigned short),
                                        Unwrap unwrap)
{
    // Same order as in ReadRecord: the camera first, then the record. A bad record sent to an
    // unknown index is reported as NoCamera.
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return FinderStatus::NoCamera;
    if (!recordFits)
        return FinderStatus::BadRecord;
    // `unwrap` reads the caller's record, so it is a callable run at this point rather than a
    // value passed in: by now `recordFits` is known to be true.
    Record record = unwrap();
    return FromActionRule(cameraManager.ForwardAction(*camera, write, &record));
}

// The shared path of commands that carry no record, such as the resets and the start of a site
// survey. The method to run is passed as a member pointer, and the camera manager calls it on the
// camera found for `index`.
FinderStatus CLANCamFinder::RunAction(int index, int (CLANDAPObj::*command)(unsigned short))
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return FinderStatus::NoCamera;
    return FromActionRule(cameraManager.ForwardAction(*camera, command));
}

// ---- Search and camera list ----

FinderStatus CLANCamFinder::Search()
{
    // A refresh that returns false becomes NoReply, which QVFFinderSearch reports as -1 because
    // its result table lists no code for that status.
    return cameraManager.Refresh(kSearchTimeMs, nullptr, nullptr) ? FinderStatus::Ok
                                                                  : FinderStatus::NoReply;
}

int CLANCamFinder::GetCameraNum()
{
    return cameraManager.GetCameraNum();
}

// Serves both exported getters: with `refresh` the camera is asked for its network settings first,
// without it the record is filled from what is already held. A refresh that does not return 1 ends
// the call before the record or the size is touched.
FinderStatus CLANCamFinder::GetCameraInfo(int index, _QVFCamSettings* record, uint32_t* size,
                                          bool refresh)
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return FinderStatus::NoCamera;
    // Asked first, so a call made only to learn the size still asks.
    if (refresh && cameraManager.Forward(*camera, &CLANDAPObj::UpdateNetworkSetting) != 1)
        return FinderStatus::NoReply;
    return WrapCameraInfo(index, record, size);
}

FinderStatus CLANCamFinder::WrapCameraInfo(int index, void* record, uint32_t* size)
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return FinderStatus::NoCamera;
    // A null record is a question for the size, whatever capacity came with it: null with 1000
    // still writes 376 and gives TooSmall. A buffer larger than 376 bytes is accepted, and its
    // size is then left as the caller set it.
    if (!record || *size < QVF_CAMINFO_SIZE) {
        *size = QVF_CAMINFO_SIZE;
        return FinderStatus::TooSmall;
    }
    // WrapLANDAPCamInfo takes a plain untyped pointer, so it is given a local copy and not the
    // camera's own data.
    _LANDAP_Device_Info info = camera->DeviceInfo();
    WrapLANDAPCamInfo(record, &info);
    return FinderStatus::Ok;
}

// Both pointers are untyped, so the compiler cannot check them: `record` must point to a
// _QVFCamInfo and `deviceInfo` to a _LANDAP_Device_Info. If either is null, nothing is written.
void CLANCamFinder::WrapLANDAPCamInfo(void* record, void* deviceInfo)
{
    if (record && deviceInfo)
        exported::WrapCamInfo(static_cast<_QVFCamInfo*>(record),
                              *static_cast<const _LANDAP_Device_Info*>(deviceInfo));
}

FinderStatus CLANCamFinder::GetCameraMAC(int index, MAC_ADDR* mac)
{
    // Read into a local first, so the caller's address stays as it was when the index names no
    // camera.
    MAC_ADDR found;
    if (!cameraManager.GetCameraMAC(index, &found))
        return FinderStatus::NoCamera;
    *mac = found;
    return FinderStatus::Ok;
}

int CLANCamFinder::FindCameraIndex(const MAC_ADDR& mac)
{
    // The lookup takes a pointer to a non-const address, and the copy keeps the caller's const one
    // out of its reach.
    MAC_ADDR wanted = mac;
    return cameraManager.FindCamIdxByMAC(&wanted);
}

FinderStatus CLANCamFinder::SetAuthentication(int index, const char* user, const char* pass)
{
    // Clearing both fields first does two jobs: a null user or password becomes an empty text, and
    // the last byte, which strncpy is kept away from, is already the terminator. The clearing also
    // removes what is left of a longer earlier credential.
    std::memset(userName, 0, sizeof userName);
    std::memset(password, 0, sizeof password);
    // The fields hold 127 characters and the terminator; longer texts are cut.
    if (user)
        std::strncpy(userName, user, sizeof userName - 1);
    if (pass)
        std::strncpy(password, pass, sizeof password - 1);
    // The index is looked up last, so the finder's own two fields hold the new credentials even
    // when the result is NoCamera.
    return cameraManager.SetAuthentication(index, userName, password) ? FinderStatus::Ok
                                                                      : FinderStatus::NoCamera;
}

FinderStatus CLANCamFinder::GetSupportedCommands(int index, unsigned short* codes, int* count)
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return FinderStatus::NoCamera;
    // The count comes back whatever the outcome: unchanged unless the
    // camera's list was at hand.
    return FromListRead(
        cameraManager.Forward(*camera, &CLANDAPObj::GetSupportedCommand, codes, count));
}

bool CLANCamFinder::GetLastCmdResult(int index, _CmdResult* result)
{
    return cameraManager.GetLastCmdResult(index, result) != 0;
}

// ---- Basic settings and credentials ----

FinderStatus CLANCamFinder::SetCameraSetting(int index, _QVFCamSettings* settings,
                                             uint32_t /*size*/)
{
    // A header that does not pass the check gives BadRecord, which the caller sees as -1, and
    // nothing is unwrapped or sent.
    return WriteRecord(index, exported::HasCamInfoHeader(*settings), &CLANDAPObj::SetCameraSetting,
                       [&] { return exported::UnwrapBasicSettings(*As<_QVFCamInfo>(settings)); });
}

FinderStatus CLANCamFinder::GetCameraNetwork(int index, _QVFCamNetwork* network)
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return FinderStatus::NoCamera;
    _NetworkSetting setting;
    // Two steps that must both return 1: the camera is asked to renew its network settings, then
    // the renewed settings are copied out. If the first fails the second is not tried, so older
    // settings are not passed off as current ones.
    if (cameraManager.Forward(*camera, &CLANDAPObj::UpdateNetworkSetting) != 1 ||
        camera->GetNetworkSetting(&setting) != 1)
        return FinderStatus::NoReply;
    exported::WrapCamNetwork(network, setting);
    return FinderStatus::Ok;
}

FinderStatus CLANCamFinder::ChangeAdminPassword(int index, const char* user, const char* pass)
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return FinderStatus::NoCamera;
    // A missing password is refused here and ends as -1. The exported function lets null through
    // its own check, which is about length. A null user is handed on as it is.
    if (!pass)
        return FinderStatus::Failed;
    // The one command whose forward leaves the last result as it was.
    return FromActionRule(
        cameraManager.Forward(*camera, &CLANDAPObj::ChangeAdminPassword, user, pass));
}

FinderStatus CLANCamFinder::VerifyAuthorization(int index)
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return FinderStatus::NoCamera;
    // This has its own translation because the caller is told more than success or failure:
    // refused credentials and a locked check are separate statuses, which kCredentialCheckResults
    // turns into -2 and -8.
    return FromCredentialCheck(cameraManager.Forward(*camera, &CLANDAPObj::VerifyAuthorization));
}

// ---- Maintenance ----

FinderStatus CLANCamFinder::CommitSettings(int index)
{
    return RunAction(index, &CLANDAPObj::CommitSettings);
}

FinderStatus CLANCamFinder::ResetCamera(int index)
{
    return RunAction(index, &CLANDAPObj::ResetCamera);
}

FinderStatus CLANCamFinder::FactoryResetCamera(int index)
{
    return RunAction(index, &CLANDAPObj::FactoryResetCamera);
}

// ---- Advanced network settings and DDNS providers ----

FinderStatus CLANCamFinder::GetCameraAdvNetwork(int index, _QVFCamSettings* settings,
                                                uint32_t* size)
{
    // The body size is the record less its 8-byte header: 348 - 8 = 340. The same relation holds
    // for the other record sizes passed with a header.
    return ReadRecord(index, size, QVF_ADVNETWORK_SIZE, {settings, QVF_ADVNETWORK_BODY_SIZE},
                      &CLANDAPObj::GetCameraAdvNetwork,
                      [&](const _LANDAPAdvNetworkSettings& read) {
                          exported::WrapAdvNetwork(As<_QVFAdvNetwork>(settings), read);
                      });
}

FinderStatus CLANCamFinder::SetCameraAdvNetwork(int index, _QVFCamSettings* settings,
                                                uint32_t size)
{
    // A write wants the exact size, unlike a read, which takes any buffer that is large enough:
    // 400 bytes would do for reading this record but are refused here. The size is tested first,
    // so the header is looked at only when the caller has announced a full record.
    const bool fits = size == QVF_ADVNETWORK_SIZE &&
                      exported::HasHeader(*settings, QVF_ADVNETWORK_BODY_SIZE);
    return WriteRecord(index, fits, &CLANDAPObj::SetCameraAdvNetwork,
                       [&] { return exported::UnwrapAdvNetwork(*As<_QVFAdvNetwork>(settings)); });
}

FinderStatus CLANCamFinder::GetDDNSProvidersCount(int index, int* count)
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return FinderStatus::NoCamera;
    // Here 0 means success, the opposite of the 1 that the calls forwarded in GetCameraInfo and
    // GetCameraNetwork return.
    return cameraManager.GetDDNSProvidersCount(*camera, count) == 0 ? FinderStatus::Ok
                                                                    : FinderStatus::NoReply;
}

FinderStatus CLANCamFinder::GetDDNSProvider(int index, int provider, char* name, int length)
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return FinderStatus::NoCamera;
    // The provider's name arrives in a buffer of its own, so a failed query leaves the caller's
    // text as it was.
    char entry[sizeof(_stDDNSName)] = {};
    if (cameraManager.GetDDNSProvider(*camera, provider, entry) != 0)
        return FinderStatus::Failed;
    if (length > 0)  // a length of 0 or below writes nothing
        std::strncpy(name, entry, static_cast<size_t>(length));
    return FinderStatus::Ok;
}

// ---- Date and time ----

FinderStatus CLANCamFinder::GetCameraDatetime(int index, _QVFCamSettings* settings,
                                              uint32_t* size)
{
    // Only a good reply touches the container, header included.
    return ReadRecord(index, size, QVF_DATETIME_SIZE, {}, &CLANDAPObj::GetCameraDatetime,
                      [&](const _LANDAPDatetime& read) {
                          exported::WrapDatetime(As<_QVFDatetime>(settings), read);
                      });
}

FinderStatus CLANCamFinder::SetCameraDatetime(int index, _QVFCamSettings* settings,
                                              uint32_t /*size*/)
{
    return WriteRecord(index, exported::HasHeader(*settings, QVF_DATETIME_BODY_SIZE),
                       &CLANDAPObj::SetCameraDatetime,
                       [&] { return exported::UnwrapDatetime(*As<_QVFDatetime>(settings)); });
}

// ---- Wireless settings and capability ----

FinderStatus CLANCamFinder::GetCameraWireless(int index, _QVFCamSettings* settings,
                                              uint32_t* size)
{
    return ReadRecord(index, size, QVF_WIRELESS_SIZE, {settings, QVF_WIRELESS_BODY_SIZE},
                      &CLANDAPObj::GetCameraWireless,
                      [&](const _LANDAPWirelessSettings& read) {
                          exported::WrapWirelessSettings(As<_QVFWirelessSettings>(settings), read);
                      });
}

FinderStatus CLANCamFinder::GetCameraWirelessCap(int index, _QVFCamSettings* settings,
                                                 uint32_t* size)
{
    return ReadRecord(index, size, QVF_WIRELESS_CAP_SIZE, {settings, QVF_WIRELESS_CAP_BODY_SIZE},
                      &CLANDAPObj::GetCameraWirelessCap,
                      [&](const _LANDAPWirelessCapability& read) {
                          exported::WrapWirelessCapability(As<_QVFWirelessCapability>(settings),
                                                           read);
                      });
}

FinderStatus CLANCamFinder::GetCameraSimpleWireless(int index, _QVFCamSettings* settings,
                                                    uint32_t* size)
{
    return ReadRecord(index, size, QVF_SIMPLE_WIRELESS_SIZE,
                      {settings, QVF_SIMPLE_WIRELESS_BODY_SIZE},
                      &CLANDAPObj::GetCameraSimpleWireless,
                      [&](const _LANDAPSimpleWireless& read) {
                          exported::WrapSimpleWireless(As<_QVFSimpleWireless>(settings), read);
                      });
}

FinderStatus CLANCamFinder::SetCameraWireless(int index, _QVFCamSettings* settings,
                                              uint32_t size)
{
    // Exact size and matching header, as for the advanced network record: 276 bytes with a body
    // size of 268.
    const bool fits =
        size == QVF_WIRELESS_SIZE && exported::HasHeader(*settings, QVF_WIRELESS_BODY_SIZE);
    return WriteRecord(index, fits, &CLANDAPObj::SetCameraWireless, [&] {
        return exported::UnwrapWirelessSettings(*As<_QVFWirelessSettings>(settings));
    });
}

FinderStatus CLANCamFinder::SetCameraSimpleWireless(int index, _QVFCamSettings* settings,
                                                    uint32_t size)
{
    // 132 bytes with a body size of 124. The short and the long wireless records are told apart by
    // these numbers, so passing one where the other belongs gives BadRecord.
    const bool fits = size == QVF_SIMPLE_WIRELESS_SIZE &&
                      exported::HasHeader(*settings, QVF_SIMPLE_WIRELESS_BODY_SIZE);
    return WriteRecord(index, fits, &CLANDAPObj::SetCameraSimpleWireless, [&] {
        return exported::UnwrapSimpleWireless(*As<_QVFSimpleWireless>(settings));
    });
}

// ---- Site survey and association status ----

FinderStatus CLANCamFinder::InitWirelessSiteSurvey(int index)
{
    return RunAction(index, &CLANDAPObj::InitWirelessSiteSurvey);
}

// `count` goes both ways: on entry the number of stations `list` has room for, on success the
// number filled in.
FinderStatus CLANCamFinder::GetLANDAPWirelessSiteSurInfo(int index, _QVFWirelessSiteSurInfo* list,
                                                         int& count)
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return FinderStatus::NoCamera;
    // No room for a station (or a negative capacity): nothing to ask for.
    if (count <= 0)
        return FinderStatus::Failed;
    // The non-throwing form of new turns a count too large to allocate into Failed; an exception
    // would otherwise travel out through the exported C function.
    std::unique_ptr<_LANDAPWirelessStation[]> stations(
        new (std::nothrow) _LANDAPWirelessStation[static_cast<size_t>(count)]);
    if (!stations)
        return FinderStatus::Failed;
    FinderStatus status = FromListRead(
        cameraManager.Forward(*camera, &CLANDAPObj::GetWirelessSiteSurInfo, stations.get(), count));
    // Stations are converted one by one into the caller's layout after the whole list was read, so
    // `list` is untouched on any other status. `count` is by now the number reported, not the
    // capacity.
    if (status == FinderStatus::Ok)
        for (int i = 0; i < count; ++i)
            exported::WrapStation(&list[i], stations[static_cast<size_t>(i)]);
    return status;
}

FinderStatus CLANCamFinder::GetWirelessAssociatedStatus(int index,
                                                        _QVFWirelessAssociatedStatus* status,
                                                        uint32_t* size)
{
    // This record has no settings header, so `{}` is passed and nothing is written before the
    // reply. The size is still checked, against 44 bytes.
    return ReadRecord(index, size, QVF_ASSOCIATED_STATUS_SIZE, {},
                      &CLANDAPObj::GetWirelessAssociatedStatus,
                      [&](const _tLANDAP_Wireless_AssociatedStatus& read) {
                          exported::WrapAssociatedStatus(status, read);
                      });
}

// ---- Network status and the Tilvo service ----

FinderStatus CLANCamFinder::QueryNetworkStatus(int index, _QVFCamNetworkStatus* status)
{
    uint32_t size = sizeof *status;  // the caller's record has no size of its own
    // Capacity and size needed are the same number here, so the room check cannot fail and
    // TooSmall cannot arise. The exported function can therefore use the table that has no code
    // for it.
    return ReadRecord(index, &size, sizeof *status, {}, &CLANDAPObj::QueryNetworkStatus,
                      [&](const _LANDAPNetworkStatus& read) {
                          exported::WrapNetworkStatus(status, read);
                      });
}

FinderStatus CLANCamFinder::QueryTilvoURL(int index, char* url, short* size)
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return FinderStatus::NoCamera;
    _TILVOURL read = {};
    // The URL is read into a local record, so a failed query changes neither the caller's text nor
    // the size.
    FinderStatus status = FromGetRule(cameraManager.Forward(*camera, &CLANDAPObj::QueryTilvoURL, &read));
    if (status != FinderStatus::Ok)
        return status;
    // A URL that fills all 64 bytes is taken whole; its terminator is ours.
    size_t length = strnlen(read.url, sizeof read.url);
    // The size needed counts the terminator. At most 64 characters are taken, so this is at most
    // 65 and fits a short. A URL of 20 characters needs 21: a capacity of 16 is answered with 21
    // and TooSmall.
    short need = static_cast<short>(length + 1);
    if (*size < need) {  // a negative capacity too
        *size = need;
        return FinderStatus::TooSmall;
    }
    std::memcpy(url, read.url, length);
    // Clears everything behind the URL up to the caller's full capacity, which also terminates it.
    // With 20 characters and a capacity of 64, 44 zero bytes follow; the size then becomes 21. The
    // clearing must come before that, since it uses the old capacity.
    std::memset(url + length, 0, static_cast<size_t>(*size) - length);
    *size = need;
    return FinderStatus::Ok;
}

FinderStatus CLANCamFinder::GetTilvoEnabled(int index, int* enabled)
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return FinderStatus::NoCamera;
    _TILVOEnable read = {};
    int result = cameraManager.Forward(*camera, &CLANDAPObj::GetTilvoEnabled, &read);
    // A reply that failed the checks tells nothing: the caller's value stays.
    if (result == state_query::kRead)
        *enabled = read.enableFlag;
    // A state query tells silence from a bad reply: NothingReceived becomes -7 through
    // kTilvoStateResults, while other failures become -1.
    return FromStateQuery(result);
}

FinderStatus CLANCamFinder::TilvoQueryProcState(int index, int* state0, int* state1, int* state2)
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return FinderStatus::NoCamera;
    _TILVOProcStatus read = {};
    int result = cameraManager.Forward(*camera, &CLANDAPObj::TilvoQueryProcState, &read);
    // The three states are written together or not at all, so the caller does not end up with a
    // mix of new and old values.
    if (result == state_query::kRead) {
        *state0 = static_cast<int>(read.procState0.get());
        *state1 = static_cast<int>(read.procState1.get());
        *state2 = static_cast<int>(read.procState2.get());
    }
    return FromStateQuery(result);
}

FinderStatus CLANCamFinder::EnableTilvo(int index, int enable)
{
    _TILVOEnable write = {};
    // Only the low 8 bits travel to the camera: 1 stays 1, but 256 becomes 0 and -1 becomes 255.
    write.enableFlag = static_cast<uint8_t>(enable & 0xFF);
    // The record was built just above and not by the caller, so there is no size or header to
    // judge and `recordFits` is simply true.
    return WriteRecord(index, true, &CLANDAPObj::EnableTilvo, [&] { return write; });
}

// ---- The host's adapters, and the one a camera was found through ----

int CLANCamFinder::AdapterOfCamera(int index)
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return -1;
    // The adapter its reply came in on; failing that, the one its interface
    // address names (0: the first fully addressed one).
    CAdapterEnumerator& adapters = cameraManager.Adapters();
    int adapter = adapters.FindAdapterInterface(camera->FoundOnInterface());
    // 0 is a valid adapter index, so the test is for negative values and not for zero.
    if (adapter >= 0)
        return adapter;
    unsigned int intfAddress = camera->IntfAddress();
    return adapters.FindAdapterIP(&intfAddress);
}

FinderStatus CLANCamFinder::CopyAddressText(uint32_t address, char* text, short* size)
{
    return CopyDottedText(address, text, size) ? FinderStatus::Ok : FinderStatus::TooSmall;
}

// Gives 0 when there is no such camera. GetFreeIP passes the same 0 to SuggestAddress, since its
// caller names an interface and no camera.
uint32_t CLANCamFinder::CameraAddress(int index)
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    return camera ? camera->DeviceInfo().ipAddress.get() : 0;
}

// The camera's address is not needed to look for a DHCP server. The parameter is there so that
// this method has the same signature as SuggestAddress, and QueryCameraAdapter can call either
// through one AdapterQuery pointer.
FinderStatus CLANCamFinder::ProbeDHCP(int adapter, uint32_t /*cameraAddress*/, char* text,
                                      short* size)
{
    const ADAPTER_INFO* info = cameraManager.Adapters().Adapter(adapter);
    if (!info)
        return FinderStatus::Failed;
    uint32_t server = 0;
    // Three outcomes: an answer is written as text, silence sets the size to 0 and gives
    // NothingFound, and a probe that could not be made gives Failed with the size left alone.
    // Callers of the exported function see 0, -7 and -1.
    switch (ProbeDHCPServer(info->ifIndex, info->hwAddr, &server)) {
    case DHCPProbeResult::Answered:
        return CopyAddressText(server, text, size);
    case DHCPProbeResult::NoAnswer:
        *size = 0;
        Diagnose("No DHCP Server!\n");
        return FinderStatus::NothingFound;
    default:
        return FinderStatus::Failed;  // it said why
    }
}

// Looks for a free address in three steps: the adapter's own address on the camera's network, the
// candidates derived from that address, and the first candidate the check finds unused. A size of
// 0 goes with NothingFound, as in ProbeDHCP.
FinderStatus CLANCamFinder::SuggestAddress(int adapter, uint32_t cameraAddress, char* text,
                                           short* size)
{
    const ADAPTER_INFO* info = cameraManager.Adapters().Adapter(adapter);
    if (!info)
        return FinderStatus::Failed;
    const AdapterAddress* own = info->AddressFacing(cameraAddress);
    // Without an own address to start from there is no subnet to suggest from. This counts as
    // nothing found, not as a failure.
    if (!own) {
        *size = 0;
        return FinderStatus::NothingFound;
    }
    // The host's other addresses and the cameras' are passed over by the check.
    SubnetAddresses candidates = info->Suggestions(*own);
    uint32_t free = 0;
    // The check gets the camera manager as well as the adapter, because addresses reported by
    // found cameras have to be passed over along with those in use on the link.
    switch (AddressCheck(*info, cameraManager).FirstFree(candidates, &free)) {
    case AddressCheck::Search::Found:
        return CopyAddressText(free, text, size);
    case AddressCheck::Search::NoneFree:
        *size = 0;
        return FinderStatus::NothingFound;
    default:
        return FinderStatus::Failed;  // it said why
    }
}

FinderStatus CLANCamFinder::QueryCameraAdapter(int index, char* text, short* size,
                                               AdapterQuery query)
{
    // AdapterOfCamera gives -1 both for an unknown camera and for a camera without a matching
    // adapter. Testing the camera first keeps the two apart as NoCamera and Failed.
    if (!cameraManager.GetCameraObj(index))
        return FinderStatus::NoCamera;
    int adapter = AdapterOfCamera(index);
    // Both queries take the same four arguments, so the member pointer alone decides whether a
    // DHCP server or a free address is looked for.
    return adapter >= 0 ? (this->*query)(adapter, CameraAddress(index), text, size)
                        : FinderStatus::Failed;
}

FinderStatus CLANCamFinder::DHCPDiscover(int index, char* server, short* size)
{
    return QueryCameraAdapter(index, server, size, &CLANCamFinder::ProbeDHCP);
}

FinderStatus CLANCamFinder::SuggestFreeIP(int index, char* address, short* size)
{
    return QueryCameraAdapter(index, address, size, &CLANCamFinder::SuggestAddress);
}

// This and the next two methods start from an interface address instead of a camera index, and
// answer with an int where 0 is failure, not with a FinderStatus.
int CLANCamFinder::GetIntfMAC(unsigned int* intfAddress, MAC_ADDR* mac)
{
    if (!mac)
        return 0;
    CAdapterEnumerator& adapters = cameraManager.Adapters();
    int index = adapters.FindAdapterIP(intfAddress);
    return index >= 0 ? adapters.GetAdapterMAC(index, mac) : 0;
}

// `unused` is neither read nor written, yet a null one makes the call return 0, so callers have to
// pass something. The 0 for the camera address is ignored by ProbeDHCP.
int CLANCamFinder::GetIntfDHCP(unsigned int* intfAddress, int* unused, char* text, short* size)
{
    int adapter = cameraManager.Adapters().FindAdapterIP(intfAddress);
    if (!unused || adapter < 0)
        return 0;
    return ProbeDHCP(adapter, 0, text, size) == FinderStatus::Ok ? 1 : 0;
}

int CLANCamFinder::GetFreeIP(unsigned int* intfAddress, char* text, short* size)
{
    int adapter = cameraManager.Adapters().FindAdapterIP(intfAddress);
    if (!text || adapter < 0)
        return 0;
    // Every status but Ok becomes 0. The size still says more: it is 0 when no address was free,
    // and the size needed when the text did not fit.
    return SuggestAddress(adapter, 0, text, size) == FinderStatus::Ok ? 1 : 0;
}

FinderStatus CLANCamFinder::SearchAdapters(const std::vector<std::string>& onlyAdapters)
{
    // A name no adapter has searches nothing, and says so by its silence.
    return cameraManager.RefreshAdapters(kSearchTimeMs, onlyAdapters, nullptr, nullptr)
               ? FinderStatus::Ok
               : FinderStatus::NoReply;
}

FinderStatus CLANCamFinder::GetSearchLostAnswers(unsigned int* lost)
{
    // The counter is wider than the caller's variable, so it is held at the largest 32-bit value.
    // A count of 0x100000005 gives 0xFFFFFFFF, where a plain cast would give 5.
    const unsigned long long count = cameraManager.LostAnswers();
    *lost = count > 0xFFFFFFFFULL ? 0xFFFFFFFFu : static_cast<unsigned int>(count);
    return FinderStatus::Ok;
}

FinderStatus CLANCamFinder::SetSearchProgress(SearchProgress progress, void* userData)
{
    cameraManager.SetSearchProgress(progress, userData);
    return FinderStatus::Ok;
}

int CLANCamFinder::GetAdapterNum()
{
    return cameraManager.Adapters().GetAdapterNum();
}

FinderStatus CLANCamFinder::GetAdapterInfo(int adapter, _QVFAdapterInfo* out)
{
    // An index that names no adapter comes back as null, and the caller's record is then left
    // alone.
    const ADAPTER_INFO* info = cameraManager.Adapters().Adapter(adapter);
    if (!info)
        return FinderStatus::Failed;
    exported::WrapAdapter(out, *info, static_cast<int>(cameraManager.UseOfAdapter(adapter)));
    return FinderStatus::Ok;
}

FinderStatus CLANCamFinder::GetCameraAdapter(int index, _QVFAdapterInfo* out)
{
    if (!cameraManager.GetCameraObj(index))
        return FinderStatus::NoCamera;
    const int adapter = AdapterOfCamera(index);
    // The adapter index may be -1 here. It is not tested first: the lookup is relied on to answer
    // null for it, which becomes Failed.
    const ADAPTER_INFO* info = cameraManager.Adapters().Adapter(adapter);
    if (!info)
        return FinderStatus::Failed;
    // Of several addresses, the one on the camera's network.
    exported::WrapAdapter(out, *info, static_cast<int>(cameraManager.UseOfAdapter(adapter)),
                          info->AddressFacing(CameraAddress(index)));
    return FinderStatus::Ok;
}

// Tells who holds each address of a list, on the network of the camera at `index`. The list is
// parsed whole, checked in one go, and the answers are copied out in the order of the addresses.
FinderStatus CLANCamFinder::CheckAddresses(int index, const char* const* addresses, int count,
                                           int* holders, bool unknownFails)
{
    if (!cameraManager.GetCameraObj(index))
        return FinderStatus::NoCamera;
    const ADAPTER_INFO* adapter = cameraManager.Adapters().Adapter(AdapterOfCamera(index));
    if (!adapter)
        return FinderStatus::Failed;
    std::vector<uint32_t> parsed;
    for (int i = 0; i < count; ++i) {
        in_addr address;
        if (inet_pton(AF_INET, addresses[i], &address) != 1)
            return FinderStatus::Failed;
        // s_addr is in network order and is kept that way.
        parsed.push_back(address.s_addr);
    }
    // The whole list goes into a single call, so the wait for the link to settle is spent once and
    // not once per address.
    std::vector<int> found = AddressCheck(*adapter, cameraManager).Holders(parsed);
    std::copy(found.begin(), found.end(), holders);
    // The holders are already copied at this point, so a caller told of a failure can still see
    // which addresses are known. QVFCheckAddress passes false and reports an unknown holder as an
    // ordinary answer with code 0; QVFCheckAddresses passes true and returns -1.
    if (unknownFails && std::count(found.begin(), found.end(), QVF_ADDRESS_UNKNOWN) != 0)
        return FinderStatus::Failed;  // a line said why
    return FinderStatus::Ok;
}

// Raising QVF_MOST_CHECKED_ADDRESSES above what the link probe handles at once stops the build
// here.
static_assert(LinkProbe::kMostAtOnce >= QVF_MOST_CHECKED_ADDRESSES,
              "one check asks the link once, within one settling wait");

// ---- After a command that changes a camera ----

namespace {

// Five minutes, 300000 ms. A camera that asks for 600000 ms is waited for half that time.
constexpr uint32_t kLongestCommandWaitMs = 5 * 60 * 1000;

}  // namespace

void ProcessResult(CLANCamFinder* finder, int index, FinderStatus status,
                   _QVFFinderResult* result, int noWait)
{
    _CmdResult last;
    // With no last result for this index, such as an index without a camera, the caller's record
    // stays as it was and there is no wait.
    if (!finder->GetLastCmdResult(index, &last))
        return;
    // Copied before the status is looked at, so a refused command also delivers its failure code.
    // `result` may be null when the caller does not care.
    if (result) {
        // The result record is packed and little-endian, so its words are stored through a helper
        // and not by plain assignment.
        le::store32(&result->failureCode, static_cast<uint32_t>(last.failureCode));
        le::store32(&result->resultValue, static_cast<uint32_t>(last.resultValue));
        le::store32(&result->waitTime, static_cast<uint32_t>(last.waitTime));
    }
    // The pause is for a command that succeeded, and `noWait` lets the caller skip it. The
    // requested time was already handed over above, so a caller that skips it can do the waiting
    // itself.
    if (status != FinderStatus::Ok || noWait != 0 || last.waitTime == 0)
        return;
    // Any host that saw the request could have answered first with a wait
    // of its own choosing; none holds the caller longer than this.
    uint32_t waitMs = static_cast<uint32_t>(last.waitTime);
    if (waitMs > kLongestCommandWaitMs) {
        Diagnose("Camera asked to wait %u ms; waiting %u ms\n", waitMs, kLongestCommandWaitMs);
        // Only the sleep is shortened: the caller's waitTime keeps the number the camera asked
        // for.
        waitMs = kLongestCommandWaitMs;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
}

// ---- The exported functions ----

namespace {

// Base64 turns 3 bytes into 4 characters, so a slot of 64 characters holds 64 / 4 * 3 = 48 bytes.
// A credential of 49 bytes would need 68 characters.
constexpr size_t kLongestNewCredential = LANDAP_AUTH_SLOT_SIZE / 4 * 3;  // 48 bytes

// How a group of exported functions reports the finder's statuses: 0 for
// Ok, the code listed for a status, -1 for every other status.
struct ResultTable {
    struct Entry {
        FinderStatus status;
        int code;  // 0: an unused entry
    };
    // The tables below fill one, two or none of these; entries left out are zeroed, which gives
    // them the code 0 that marks them unused.
    Entry entries[2];

    int CodeOf(FinderStatus status) const
    {
        if (status == FinderStatus::Ok)
            return QVF_OK;
        // The test for code 0 matters: an unused entry also has a zeroed status, and matching on
        // that alone could report success for a failure. With kGetterResults, TooSmall finds -4,
        // while NoCamera finds nothing and falls through to -1.
        for (const Entry& entry : entries)
            if (entry.code != 0 && entry.status == status)
                return entry.code;
        return QVF_ERR_FAILED;
    }
};

// A new credential the camera can be given whole: its Base64 text fills at
// most the 64 bytes of its slot. A null one is decided further down.
bool FitsCredentialSlot(const char* text)
{
    // The scan stops after 49 characters, which is enough to know that a text is too long, so an
    // overlong one is not read to its end.
    return !text || strnlen(text, kLongestNewCredential + 1) <= kLongestNewCredential;
}

// For calls that report success or failure and nothing finer: every status but Ok becomes -1.
constexpr ResultTable kPlainResults = {};
constexpr ResultTable kGetterResults = {{{FinderStatus::TooSmall, QVF_ERR_TOO_SMALL}}};
// The one getter that reports a small container as -6.
constexpr ResultTable kCapabilityResults = {{{FinderStatus::TooSmall, QVF_ERR_CAP_TOO_SMALL}}};
// The two outcomes a user can act on get codes of their own; an unknown camera or a missing reply
// is still -1.
constexpr ResultTable kCredentialCheckResults = {
    {{FinderStatus::CredentialsRefused, QVF_ERR_AUTH}, {FinderStatus::Locked, QVF_ERR_AUTH_LOCKED}}};
// Only this command reports error code 2 from the camera as -2. The other commands that change a
// camera use kPlainResults, where the same status is -1.
constexpr ResultTable kTilvoSwitchResults = {{{FinderStatus::ErrorCode2, QVF_ERR_AUTH}}};
constexpr ResultTable kTilvoStateResults = {{{FinderStatus::NothingReceived, QVF_ERR_NOTHING}}};
constexpr ResultTable kInterfaceResults = {
    {{FinderStatus::NothingFound, QVF_ERR_NOTHING}, {FinderStatus::TooSmall, QVF_ERR_TOO_SMALL}}};

// An argument a call cannot go without: a pointer that must not be null,
// or a condition on a value.
struct Needed {
    // Both constructors are implicit on purpose: an exported function can list pointers and
    // conditions side by side in one pair of braces. A pointer picks this one, since converting to
    // const void* ranks above converting to bool.
    Needed(const void* pointer) : present(pointer != nullptr) {}
    Needed(bool acceptable) : present(acceptable) {}
    bool present;
};

// The checks every exported function opens with: the arguments it needs
// (-3, silently, whatever the handle), then the handle (the parameter line
// and -1). QVF_OK when the call may go ahead.
int Refusal(QVFFinderHandle finder, std::initializer_list<Needed> required)
{
    // The arguments come before the handle, so a call with both a null pointer and a null handle
    // returns -3 and logs nothing.
    for (const Needed& argument : required)
        if (!argument.present)
            return QVF_ERR_NULL_POINTER;
    if (finder)
        return QVF_OK;
    Diagnose("QVF Lib: Error of parameter!\n");
    return QVF_ERR_FAILED;
}

template <class Call>
int Run(QVFFinderHandle finder, std::initializer_list<Needed> required,
        const ResultTable& results, Call call)
{
    int refused = Refusal(finder, required);
    // `*finder` is evaluated only once Refusal has passed, so `call` gets a finder that exists.
    // The camera index is not judged here; the finder's methods do that and answer NoCamera.
    return refused != QVF_OK ? refused : results.CodeOf(call(*finder));
}

// A command that changes a camera: once it has run, whatever its outcome,
// the camera's result words go to the caller and a success waits.
template <class Call>
int RunCommand(QVFFinderHandle finder, std::initializer_list<Needed> required,
               const ResultTable& results, int index, _QVFFinderResult* result, int noWait,
               Call call)
{
    // A refused call ends here: no command runs, the caller's result record is not touched and
    // there is no wait.
    int refused = Refusal(finder, required);
    if (refused != QVF_OK)
        return refused;
    FinderStatus status = call(*finder);
    // ProcessResult gets the finder's status, not the exported code, and runs before the return.
    // The caller therefore gets control back after the pause the camera asked for.
    ProcessResult(finder, index, status, result, noWait);
    return results.CodeOf(status);
}

}  // namespace

extern "C" {

QVFFinderHandle QVFCreateFinder(void)
{
    // Failing to allocate gives a null handle, not an exception. The functions that take a handle
    // refuse a null one, so a caller that does not test it gets error results.
    return new (std::nothrow) CLANCamFinder();
}

void QVFDestroyFinder(QVFFinderHandle finder)
{
    // Deleting a null handle does nothing, so a failed QVFCreateFinder needs no special case in
    // the caller's cleanup.
    delete finder;
}

int QVFFinderSearch(QVFFinderHandle finder, int flag)
{
    // No flag value but 0 has a meaning; any other leaves the cameras found.
    return Run(finder, {}, kPlainResults, [&](CLANCamFinder& f) {
        return flag == 0 ? f.Search() : FinderStatus::Failed;
    });
}

int QVFGetCameraNum(QVFFinderHandle finder)
{
    // A null handle gives 0 here, not a negative code, so the result can be used as a loop bound
    // as it is.
    return Refusal(finder, {}) == QVF_OK ? finder->GetCameraNum() : 0;
}

int QVFGetCameraInfo(QVFFinderHandle finder, int index, _QVFCamSettings* record, uint32_t* size)
{
    // Only the size is required. A null record is let through because it is how a caller asks for
    // the size: the answer is -4 with 376 written back.
    return Run(finder, {size}, kGetterResults, [&](CLANCamFinder& f) {
        return f.GetCameraInfo(index, record, size, true);
    });
}

int QVFGetCameraInfoL(QVFFinderHandle finder, int index, _QVFCamSettings* record, uint32_t* size)
{
    // Same call without the refresh: the camera is not asked, and the record shows what the finder
    // already holds.
    return Run(finder, {size}, kGetterResults, [&](CLANCamFinder& f) {
        return f.GetCameraInfo(index, record, size, false);
    });
}

int QVFGetCameraMAC(QVFFinderHandle finder, int index, MAC_ADDR* mac)
{
    return Run(finder, {mac}, kPlainResults,
               [&](CLANCamFinder& f) { return f.GetCameraMAC(index, mac); });
}

int QVFFindCameraIdxByMAC(QVFFinderHandle finder, MAC_ADDR* mac)
{
    // The result is an index: a null address is -1 like one not found.
    if (!mac || Refusal(finder, {}) != QVF_OK)
        return QVF_ERR_FAILED;
    // The value goes back as it is, past the result tables, because a non-negative value is an
    // index and not a code.
    return finder->FindCameraIndex(*mac);
}

int QVFSetFinderCamAuth(QVFFinderHandle finder, int index, const char* user, const char* password)
{
    // A null user or password is accepted and stands for an empty one.
    return Run(finder, {}, kPlainResults,
               [&](CLANCamFinder& f) { return f.SetAuthentication(index, user, password); });
}

int QVFGetLANDAPOptionCmd(QVFFinderHandle finder, int index, unsigned short* codes, int* count)
{
    return Run(finder, {codes, count}, kGetterResults,
               [&](CLANCamFinder& f) { return f.GetSupportedCommands(index, codes, count); });
}

int QVFSetCameraInfo(QVFFinderHandle finder, int index, _QVFCamSettings* settings, uint32_t size,
                     _QVFFinderResult* result, int noWait)
{
    // `result` is not among the required arguments: a null one means the caller does not want the
    // result words. This holds for every exported command that takes one.
    return RunCommand(finder, {settings}, kPlainResults, index, result, noWait,
                      [&](CLANCamFinder& f) { return f.SetCameraSetting(index, settings, size); });
}

int QVFGetCameraNetwork(QVFFinderHandle finder, int index, _QVFCamNetwork* network)
{
    return Run(finder, {network}, kPlainResults,
               [&](CLANCamFinder& f) { return f.GetCameraNetwork(index, network); });
}

int QVFChangeAdminPassword(QVFFinderHandle finder, int index, const char* user,
                           const char* password, _QVFFinderResult* result, int noWait)
{
    // The two conditions stand where other calls list pointers, so a credential longer than 48
    // bytes is refused with -3 and nothing is sent. Null passes here and is judged by the finder.
    return RunCommand(finder, {FitsCredentialSlot(user), FitsCredentialSlot(password)},
                      kPlainResults, index, result, noWait, [&](CLANCamFinder& f) {
        return f.ChangeAdminPassword(index, user, password);
    });
}

int QVFFinderVerifyAuth(QVFFinderHandle finder, int index)
{
    return Run(finder, {}, kCredentialCheckResults,
               [&](CLANCamFinder& f) { return f.VerifyAuthorization(index); });
}

int QVFCommitSettings(QVFFinderHandle finder, int index, _QVFFinderResult* result, int noWait)
{
    return RunCommand(finder, {}, kPlainResults, index, result, noWait,
                      [&](CLANCamFinder& f) { return f.CommitSettings(index); });
}

int QVFResetCamera(QVFFinderHandle finder, int index, _QVFFinderResult* result, int noWait)
{
    return RunCommand(finder, {}, kPlainResults, index, result, noWait,
                      [&](CLANCamFinder& f) { return f.ResetCamera(index); });
}

int QVFFactoryResetCamera(QVFFinderHandle finder, int index, _QVFFinderResult* result, int noWait)
{
    return RunCommand(finder, {}, kPlainResults, index, result, noWait,
                      [&](CLANCamFinder& f) { return f.FactoryResetCamera(index); });
}

int QVFGetAdvNetwork(QVFFinderHandle finder, int index, _QVFCamSettings* settings, uint32_t* size)
{
    // The settings pointer is required but the size is not listed: a null size is found by
    // ReadRecord and returns -1. The other getters built on ReadRecord that take a size behave
    // alike.
    return Run(finder, {settings}, kGetterResults,
               [&](CLANCamFinder& f) { return f.GetCameraAdvNetwork(index, settings, size); });
}

int QVFSetAdvNetwork(QVFFinderHandle finder, int index, _QVFCamSettings* settings, uint32_t size,
                     _QVFFinderResult* result, int noWait)
{
    return RunCommand(finder, {settings}, kPlainResults, index, result, noWait,
                      [&](CLANCamFinder& f) { return f.SetCameraAdvNetwork(index, settings, size); });
}

int QVFGetDDNSProvidersCount(QVFFinderHandle finder, int index, int* count)
{
    return Run(finder, {count}, kPlainResults,
               [&](CLANCamFinder& f) { return f.GetDDNSProvidersCount(index, count); });
}

int QVFGetDDNSProviderList(QVFFinderHandle finder, int index, int provider, char* name, int length)
{
    // `length` is not judged here. With 0 or less the provider is still asked for and the call can
    // return 0, but nothing is written to `name`.
    return Run(finder, {name}, kPlainResults,
               [&](CLANCamFinder& f) { return f.GetDDNSProvider(index, provider, name, length); });
}

int QVFGetCameraDatetime(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                         uint32_t* size)
{
    return Run(finder, {settings}, kGetterResults,
               [&](CLANCamFinder& f) { return f.GetCameraDatetime(index, settings, size); });
}

int QVFSetCameraDatetime(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                         uint32_t size, _QVFFinderResult* result, int noWait)
{
    return RunCommand(finder, {settings}, kPlainResults, index, result, noWait,
                      [&](CLANCamFinder& f) { return f.SetCameraDatetime(index, settings, size); });
}

int QVFGetWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings, uint32_t* size)
{
    return Run(finder, {settings}, kGetterResults,
               [&](CLANCamFinder& f) { return f.GetCameraWireless(index, settings, size); });
}

int QVFSetWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings, uint32_t size,
                   _QVFFinderResult* result, int noWait)
{
    return RunCommand(finder, {settings}, kPlainResults, index, result, noWait,
                      [&](CLANCamFinder& f) { return f.SetCameraWireless(index, settings, size); });
}

int QVFGetSimpleWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                         uint32_t* size)
{
    return Run(finder, {settings}, kGetterResults, [&](CLANCamFinder& f) {
        return f.GetCameraSimpleWireless(index, settings, size);
    });
}

int QVFSetSimpleWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                         uint32_t size, _QVFFinderResult* result, int noWait)
{
    return RunCommand(finder, {settings}, kPlainResults, index, result, noWait,
                      [&](CLANCamFinder& f) {
                          return f.SetCameraSimpleWireless(index, settings, size);
                      });
}

int QVFGetWirelessCapability(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                             uint32_t* size)
{
    // A container that is too small gives -6 here, where the other record getters give -4; the
    // size written back is 24 in this case.
    return Run(finder, {settings}, kCapabilityResults,
               [&](CLANCamFinder& f) { return f.GetCameraWirelessCap(index, settings, size); });
}

int QVFInitWirelessSiteSurvey(QVFFinderHandle finder, int index, _QVFFinderResult* result,
                              int noWait)
{
    return RunCommand(finder, {}, kPlainResults, index, result, noWait,
                      [&](CLANCamFinder& f) { return f.InitWirelessSiteSurvey(index); });
}

int QVFGetWirelessSiteSurInfo(QVFFinderHandle finder, int index, _QVFWirelessSiteSurInfo* list,
                              int* count)
{
    // `*count` is evaluated inside the callable, after Refusal has seen that `count` is not null.
    // Taking the reference outside would come too early.
    return Run(finder, {list, count}, kGetterResults, [&](CLANCamFinder& f) {
        // The count comes back unchanged unless the camera's list came whole.
        return f.GetLANDAPWirelessSiteSurInfo(index, list, *count);
    });
}

int QVFGetWirelessAssociatedStatus(QVFFinderHandle finder, int index,
                                   _QVFWirelessAssociatedStatus* status, uint32_t* size)
{
    return Run(finder, {status}, kGetterResults, [&](CLANCamFinder& f) {
        return f.GetWirelessAssociatedStatus(index, status, size);
    });
}

int QVFQueryNetworkStatus(QVFFinderHandle finder, int index, _QVFCamNetworkStatus* status)
{
    return Run(finder, {status}, kPlainResults,
               [&](CLANCamFinder& f) { return f.QueryNetworkStatus(index, status); });
}

int QVFQueryTilvoURL(QVFFinderHandle finder, int index, char* url, short* size)
{
    return Run(finder, {url, size}, kGetterResults,
               [&](CLANCamFinder& f) { return f.QueryTilvoURL(index, url, size); });
}

int QVFGetTilvoEnabled(QVFFinderHandle finder, int index, int* enabled)
{
    // -7 says that nothing was received, -1 that something else went wrong; `enabled` is unchanged
    // in both cases.
    return Run(finder, {enabled}, kTilvoStateResults,
               [&](CLANCamFinder& f) { return f.GetTilvoEnabled(index, enabled); });
}

int QVFTilvoQueryProcState(QVFFinderHandle finder, int index, int* state0, int* state1,
                           int* state2)
{
    return Run(finder, {state0, state1, state2}, kTilvoStateResults, [&](CLANCamFinder& f) {
        return f.TilvoQueryProcState(index, state0, state1, state2);
    });
}

int QVFEnableTilvo(QVFFinderHandle finder, int index, int enable, _QVFFinderResult* result,
                   int noWait)
{
    return RunCommand(finder, {}, kTilvoSwitchResults, index, result, noWait,
                      [&](CLANCamFinder& f) { return f.EnableTilvo(index, enable); });
}

int QVFDHCPDiscover(QVFFinderHandle finder, int index, char* server, short* size)
{
    // Three failures can be told apart: -7 when no server answered, with the size set to 0, -4
    // when the text does not fit, and -1 for the rest.
    return Run(finder, {server, size}, kInterfaceResults,
               [&](CLANCamFinder& f) { return f.DHCPDiscover(index, server, size); });
}

int QVFGetFreeIP(QVFFinderHandle finder, int index, char* address, short* size)
{
    return Run(finder, {address, size}, kInterfaceResults,
               [&](CLANCamFinder& f) { return f.SuggestFreeIP(index, address, size); });
}

int QVFFinderSearchAdapters(QVFFinderHandle finder)
{
    return Run(finder, {}, kPlainResults,
               [&](CLANCamFinder& f) { return f.SearchAdapters({}); });
}

int QVFFinderSearchAdapter(QVFFinderHandle finder, const char* adapterName)
{
    // The name becomes a std::string inside the callable, which runs after the null check;
    // building a string from a null pointer is undefined.
    return Run(finder, {adapterName}, kPlainResults,
               [&](CLANCamFinder& f) { return f.SearchAdapters({adapterName}); });
}

int QVFFinderSearchAdapterList(QVFFinderHandle finder, const char* const* adapterNames, int count)
{
    // One flag gathers every way the list can be unusable: a null array, a count of 0 or less, or
    // a null name in it. The loop stops at the first null name, and any of these returns -3.
    bool named = adapterNames && count > 0;
    for (int i = 0; named && i < count; ++i)
        named = adapterNames[i] != nullptr;
    return Run(finder, {named}, kPlainResults, [&](CLANCamFinder& f) {
        // The vector is built in here and not before the call, since the array may be null or the
        // count negative until Refusal has passed.
        return f.SearchAdapters(std::vector<std::string>(adapterNames, adapterNames + count));
    });
}

int QVFGetSearchLostAnswers(QVFFinderHandle finder, unsigned int* lost)
{
    return Run(finder, {lost}, kPlainResults,
               [&](CLANCamFinder& f) { return f.GetSearchLostAnswers(lost); });
}

int QVFSetSearchProgress(QVFFinderHandle finder, QVFSearchProgress progress, void* userData)
{
    // A null handler is not refused, and the finder's method returns Ok in every case, so a null
    // handle is what can make this call fail.
    return Run(finder, {}, kPlainResults,
               [&](CLANCamFinder& f) { return f.SetSearchProgress(progress, userData); });
}

int QVFGetAdapterNum(QVFFinderHandle finder)
{
    return Refusal(finder, {}) == QVF_OK ? finder->GetAdapterNum() : 0;
}

int QVFGetAdapterInfo(QVFFinderHandle finder, int adapter, _QVFAdapterInfo* info)
{
    return Run(finder, {info}, kPlainResults,
               [&](CLANCamFinder& f) { return f.GetAdapterInfo(adapter, info); });
}

int QVFGetCameraAdapter(QVFFinderHandle finder, int index, _QVFAdapterInfo* info)
{
    return Run(finder, {info}, kPlainResults,
               [&](CLANCamFinder& f) { return f.GetCameraAdapter(index, info); });
}

int QVFCheckAddress(QVFFinderHandle finder, int index, const char* address, int* holder)
{
    // A single address is treated as a list of one: `&address` is the array and `holder` receives
    // its one answer. The last argument keeps an unknown holder from turning into an error.
    return Run(finder, {address, holder}, kPlainResults, [&](CLANCamFinder& f) {
        return f.CheckAddresses(index, &address, 1, holder, false);
    });
}

int QVFCheckAddresses(QVFFinderHandle finder, int index, const char* const* addresses, int count,
                      int* holders)
{
    // More than 256 addresses, or a count of 0 or less, is refused with -3 like a missing pointer.
    // The count is tested before the loop, so at most 256 entries are looked at.
    bool given = addresses && holders && count > 0 && count <= QVF_MOST_CHECKED_ADDRESSES;
    for (int i = 0; given && i < count; ++i)
        given = addresses[i] != nullptr;
    return Run(finder, {given}, kPlainResults, [&](CLANCamFinder& f) {
        return f.CheckAddresses(index, addresses, count, holders, true);
    });
}

// The handler is passed on without a cast, and this holds the public type and the internal one
// together if either is changed.
static_assert(std::is_same<QVFLogHandler, LineHandler>::value, "one handler type");

// Takes no finder handle, so the handler does not belong to one finder and can be set before any
// is created.
void QVFSetLogHandler(QVFLogHandler handler, void* userData)
{
    SetLineHandler(handler, userData);
}

const char* QVFGetVersion(void)
{
    return QVF_LIBRARY_VERSION;
}

// The texts are string literals: they stay valid for the life of the program and must not be
// freed.
const char* QVFResultText(int code)
{
    switch (code) {
    case QVF_OK:
        return "success";
    case QVF_ERR_FAILED:
        return "failed: no such camera, no valid reply, refused, or a bad record";
    case QVF_ERR_AUTH:
        return "the camera refused the credentials";
    // The wording is wider than a null pointer, because conditions such as a credential's length
    // or a list's count are reported with this code too.
    case QVF_ERR_NULL_POINTER:
        return "a required argument is missing or not acceptable";
    case QVF_ERR_TOO_SMALL:
    case QVF_ERR_CAP_TOO_SMALL:
        return "the buffer is too small";
    case QVF_ERR_NOTHING:
        return "nothing to report";
    case QVF_ERR_AUTH_LOCKED:
        return "the camera has locked its credential check";
    // Also reached for -5, which has no constant, and for positive values such as a camera index
    // or a count passed in by mistake.
    default:
        return "unknown result code";
    }
}

}  // extern "C"
