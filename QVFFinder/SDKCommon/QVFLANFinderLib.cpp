// The exported QVF functions and the finder's conversions between the
// exported records and the LANDAP ones.
#include "QVFLANFinderLib.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include "BCCommon.h"
#include "BCModule.h"
#include "DHCPDiscover.h"
#include "LANCamFinder.h"

namespace {

constexpr int kRecordTooSmall = -122;

// The one diagnostic of the interface layer.
void ReportBadParameter()
{
    printf("QVF Lib: Error of parameter!\n");
}

// A null handle is reported with that line.
bool MissingHandle(QVFFinderHandle finder)
{
    if (finder)
        return false;
    ReportBadParameter();
    return true;
}

// Copies the dotted text of an address with its terminator; bytes after
// the terminator keep what the caller had there.
void WriteAddressText(char (&field)[16], uint32_t address)
{
    const char* text = inet_ltoa(address);
    std::memcpy(field, text, std::strlen(text) + 1);
}

// Dotted text read back the way inet_addr reads it: anything that is not a
// dotted IPv4 address becomes 255.255.255.255.
uint32_t ReadAddressText(const char (&field)[16])
{
    char text[17] = {};
    std::memcpy(text, field, sizeof field);
    return inet_addr(text);
}

bool RefusedHeader(const _QVFCamSettings* settings, uint32_t minBodySize)
{
    return le::load32(&settings->version) != QVF_SETTINGS_VERSION ||
           le::load32(&settings->bodySize) < minBodySize;
}

constexpr uint32_t kMinCamInfoBodySize = 156;  // up to and including webPort

bool WrongHeader(const _QVFCamSettings* settings, uint32_t bodySize)
{
    return le::load32(&settings->version) != QVF_SETTINGS_VERSION ||
           le::load32(&settings->bodySize) != bodySize;
}

void WriteHeader(_QVFCamSettings* settings, uint32_t bodySize)
{
    le::store32(&settings->version, QVF_SETTINGS_VERSION);
    le::store32(&settings->bodySize, bodySize);
}

// Copies a text into a 64-byte field: with its terminator when shorter,
// cut to fill the field otherwise. Bytes after the terminator are left.
void CopyText64(char* to, const char* from)
{
    size_t length = strnlen(from, 64);
    std::memcpy(to, from, length < 64 ? length + 1 : 64);
}

// The finder's answer for a getter's too-small container.
constexpr int kContainerTooSmall = -6;

int GetterResult(int finderResult)
{
    if (finderResult == kContainerTooSmall)
        return QVF_ERR_TOO_SMALL;
    return finderResult == 0 ? QVF_OK : QVF_ERR_FAILED;
}

// The settings getters and setters differ only in the finder conversion
// they call.
using SettingsRead = int (CLANCamFinder::*)(int, _QVFCamSettings*, uint32_t*);
using SettingsWrite = int (CLANCamFinder::*)(int, _QVFCamSettings*, uint32_t);

int ReadSettings(QVFFinderHandle finder, int index, _QVFCamSettings* settings, uint32_t* size,
                 SettingsRead read)
{
    if (!settings)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    return GetterResult((finder->*read)(index, settings, size));
}

int WriteSettings(QVFFinderHandle finder, int index, _QVFCamSettings* settings, uint32_t size,
                  SettingsWrite write, _QVFFinderResult* result, int noWait)
{
    if (!settings)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    int status = (finder->*write)(index, settings, size);
    ProcessResult(finder, index, status, result, noWait);
    return status == 0 ? QVF_OK : QVF_ERR_FAILED;
}

// The maintenance commands differ only in the manager forward they call.
int RunMaintenance(QVFFinderHandle finder, int index, int (CLANDAPMgr::*command)(int),
                   _QVFFinderResult* result, int noWait)
{
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    int status = (finder->Manager().*command)(index);
    ProcessResult(finder, index, status, result, noWait);
    return status == 0 ? QVF_OK : QVF_ERR_FAILED;
}

}  // namespace

// Copies the camera's result words to the caller and, after a success,
// waits as long as the camera asked. Every command that changes something
// ends with it.
void ProcessResult(CLANCamFinder* finder, int index, int status, _QVFFinderResult* result,
                   int noWait)
{
    _CmdResult last;
    if (!finder->Manager().GetLastCmdResult(index, &last))
        return;
    if (result) {
        le::store32(&result->failureCode, static_cast<uint32_t>(last.failureCode));
        le::store32(&result->resultValue, static_cast<uint32_t>(last.resultValue));
        le::store32(&result->waitTime, static_cast<uint32_t>(last.waitTime));
    }
    if (status != 0)
        return;
    if (last.waitTime != 0 && noWait == 0)
        // One sleep of the whole wait; in microseconds it would overflow
        // 32 bits past about 71 minutes.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(static_cast<uint32_t>(last.waitTime)));
}

CLANCamFinder::CLANCamFinder() {}

CLANCamFinder::~CLANCamFinder() {}

int CLANCamFinder::WrapCameraInfo(int index, void* record, uint32_t* size)
{
    CLANDAPObj* camera = cameraManager.GetLANDAPObj(index);
    if (!camera)
        return -1;
    if (!record || *size < QVF_CAMINFO_SIZE) {
        *size = QVF_CAMINFO_SIZE;
        return kRecordTooSmall;
    }
    _LANDAP_Device_Info info = camera->DeviceInfo();
    WrapLANDAPCamInfo(record, &info);
    return 0;
}

void CLANCamFinder::WrapLANDAPCamInfo(void* record, void* deviceInfo)
{
    if (!record || !deviceInfo)
        return;
    _QVFCamInfo* out = static_cast<_QVFCamInfo*>(record);
    _LANDAP_Device_Info* info = static_cast<_LANDAP_Device_Info*>(deviceInfo);

    le::store32(&out->header.version, QVF_SETTINGS_VERSION);
    le::store32(&out->header.bodySize, QVF_CAMINFO_BODY_SIZE);
    le::store32(&out->dhcpEnabled, info->dhcpEnabled);
    WriteAddressText(out->ipAddress, info->ipAddress.get());
    WriteAddressText(out->subnetMask, info->subnetMask.get());
    WriteAddressText(out->gateway, info->gateway.get());
    WriteAddressText(out->dns1, info->dns1.get());
    WriteAddressText(out->dns2, info->dns2.get());
    // The two flag bytes change places in the exported record.
    out->flags2 = info->flags2;
    out->flags1 = info->flags1;
    std::memcpy(out->cameraName, info->cameraName, sizeof out->cameraName);
    le::store16(&out->webPort, info->webPort.get());
    out->macAddress = info->macAddress;
    std::memcpy(out->identText1, info->identText1, sizeof out->identText1);
    std::memcpy(out->identText2, info->identText2, sizeof out->identText2);
    std::memcpy(out->modelName, info->modelName, sizeof out->modelName);
    std::memcpy(out->identText3, info->identText3, sizeof out->identText3);
    le::store16(&out->identWord, info->identWord.get());
    le::store32(&out->identValue, info->identValue.get());
    uint32_t clock = 0;
    if (LANDAPTimeToSystemTime(info->clockText, &clock) != 0)
        le::store32(&out->clockTime, clock);
    le::store16(&out->clockWord, info->clockWord.get());
    out->clockByte = info->clockByte;
}

int CLANCamFinder::SetAuthentication(int index, const char* user, const char* pass)
{
    std::memset(userName, 0, sizeof userName);
    std::memset(password, 0, sizeof password);
    // The fields hold 127 characters and the terminator; longer texts are cut.
    if (user)
        std::strncpy(userName, user, sizeof userName - 1);
    if (pass)
        std::strncpy(password, pass, sizeof password - 1);
    return cameraManager.SetAuthentication(index, userName, password);
}

int CLANCamFinder::SetCameraSetting(int index, _QVFCamSettings* settings, uint32_t /*size*/)
{
    if (!settings || !cameraManager.GetCameraObj(index))
        return -1;
    if (RefusedHeader(settings, kMinCamInfoBodySize))
        return -3;
    const _QVFCamInfo* in = reinterpret_cast<const _QVFCamInfo*>(settings);
    _LANDAP_Basic_Set set = {};
    set.dhcpEnabled = static_cast<uint8_t>(le::load32(&in->dhcpEnabled) & 0xFF);
    set.ipAddress.set(ReadAddressText(in->ipAddress));
    set.subnetMask.set(ReadAddressText(in->subnetMask));
    set.gateway.set(ReadAddressText(in->gateway));
    set.dns1.set(ReadAddressText(in->dns1));
    set.dns2.set(ReadAddressText(in->dns2));
    set.flags2 = in->flags2;
    set.flags1 = in->flags1;
    std::memcpy(set.cameraName, in->cameraName, sizeof set.cameraName);
    set.webPort.set(le::load16(&in->webPort));
    return cameraManager.SetCameraSetting(index, &set);
}

int CLANCamFinder::GetCameraAdvNetwork(int index, _QVFCamSettings* settings, uint32_t* size)
{
    if (!settings || !size || !cameraManager.GetCameraObj(index))
        return -1;
    if (*size < QVF_ADVNETWORK_SIZE) {
        *size = QVF_ADVNETWORK_SIZE;
        return kContainerTooSmall;
    }
    WriteHeader(settings, QVF_ADVNETWORK_BODY_SIZE);
    _LANDAPAdvNetworkSettings read = {};
    int result = cameraManager.GetCameraAdvNetwork(index, &read);
    if (result != 0)
        return result;

    _QVFAdvNetwork* out = reinterpret_cast<_QVFAdvNetwork*>(settings);
    le::store32(&out->fieldMask, read.fieldMask);
    le::store32(&out->switch0, read.switches & 0x01u);
    le::store32(&out->switch2, read.switches & 0x04u);
    le::store32(&out->switch1, read.switches & 0x02u);
    CopyText64(out->advText1, read.advText1);
    CopyText64(out->advText2, read.advText2);
    out->advByte = read.advByte;
    CopyText64(out->advText3, read.advText3);
    CopyText64(out->advText4, read.advText4);
    CopyText64(out->advText5, read.advText5);
    return 0;
}

int CLANCamFinder::SetCameraAdvNetwork(int index, _QVFCamSettings* settings, uint32_t size)
{
    if (!settings || !cameraManager.GetCameraObj(index))
        return -1;
    if (size != QVF_ADVNETWORK_SIZE || WrongHeader(settings, QVF_ADVNETWORK_BODY_SIZE))
        return -3;

    const _QVFAdvNetwork* in = reinterpret_cast<const _QVFAdvNetwork*>(settings);
    _LANDAPAdvNetworkSettings write = {};
    uint8_t mask = static_cast<uint8_t>(le::load32(&in->fieldMask) & 0xFF);
    if ((mask & 0x01) && le::load32(&in->switch0))
        write.switches |= 0x01;
    if ((mask & 0x04) && le::load32(&in->switch2))
        write.switches |= 0x04;
    if (mask & 0x08) {
        write.textPairSet = 1;
        CopyText64(write.advText1, in->advText1);
        CopyText64(write.advText2, in->advText2);
    }
    if ((mask & 0x02) && le::load32(&in->switch1))
        write.switches |= 0x02;
    write.fieldMask = mask;
    write.advByte = in->advByte;
    CopyText64(write.advText3, in->advText3);
    CopyText64(write.advText4, in->advText4);
    CopyText64(write.advText5, in->advText5);
    return cameraManager.SetCameraAdvNetwork(index, &write);
}

int CLANCamFinder::GetDDNSProvidersCount(int index, int* count)
{
    if (!count || !cameraManager.GetCameraObj(index))
        return -1;
    return cameraManager.GetDDNSProvidersCount(index, count);
}

int CLANCamFinder::GetDDNSProvider(int index, int provider, char* name)
{
    if (!cameraManager.GetCameraObj(index))
        return -1;
    return cameraManager.GetDDNSProvider(index, provider, name);
}

int CLANCamFinder::GetCameraDatetime(int index, _QVFCamSettings* settings, uint32_t* size)
{
    if (!settings || !size || !cameraManager.GetCameraObj(index))
        return -1;
    if (*size < QVF_DATETIME_SIZE) {
        *size = QVF_DATETIME_SIZE;
        return kContainerTooSmall;
    }
    _LANDAPDatetime read = {};
    int result = cameraManager.GetCameraDatetime(index, &read);
    if (result != 0)
        return result;

    // Only a good reply touches the container.
    _QVFDatetime* out = reinterpret_cast<_QVFDatetime*>(settings);
    WriteHeader(settings, QVF_DATETIME_BODY_SIZE);
    uint32_t clock = 0;
    if (LANDAPTimeToSystemTime(read.clockText, &clock) != 0)
        le::store32(&out->clockTime, clock);
    le::store16(&out->clockWord, read.clockWord.get());
    le::store32(&out->clockByte, read.clockByte);
    le::store32(&out->clockByte2, read.clockByte2);
    std::memcpy(out->clockText2, read.clockText2, sizeof out->clockText2);
    return 0;
}

int CLANCamFinder::SetCameraDatetime(int index, _QVFCamSettings* settings, uint32_t /*size*/)
{
    if (!settings || !cameraManager.GetCameraObj(index))
        return -1;
    if (WrongHeader(settings, QVF_DATETIME_BODY_SIZE))
        return -3;

    const _QVFDatetime* in = reinterpret_cast<const _QVFDatetime*>(settings);
    _LANDAPDatetime write = {};
    uint32_t clock = le::load32(&in->clockTime);
    SystemTimeToLANDAPTime(&clock, write.clockText, sizeof write.clockText);
    write.clockWord.set(le::load16(&in->clockWord));
    write.clockByte = static_cast<uint8_t>(le::load32(&in->clockByte) & 0xFF);
    write.clockByte2 = static_cast<uint8_t>(le::load32(&in->clockByte2) & 0xFF);
    std::memcpy(write.clockText2, in->clockText2, sizeof write.clockText2);
    return cameraManager.SetCameraDatetime(index, &write);
}

namespace {

// Copies NUL-terminated text between fields of any sizes: at most what the
// target holds with its terminator, so the copy always ends in one. Bytes
// after the terminator are left as they were.
template <size_t To, size_t From>
void CopyTextField(char (&to)[To], const char (&from)[From])
{
    size_t length = strnlen(from, std::min(From, To - 1));
    std::memcpy(to, from, length);
    to[length] = '\0';
}

// The 4-bit value number `position` of a packed word.
int32_t Nibble(uint32_t packed, unsigned position)
{
    return static_cast<int32_t>((packed >> (4 * position)) & 0x0Fu);
}

// A value's low 4 bits, shifted to slot `position` of a packed word.
uint32_t ToNibble(const int32_t& exported, unsigned position)
{
    return (le::load32(&exported) & 0x0Fu) << (4 * position);
}

uint8_t LowByte(const int32_t& exported)
{
    return static_cast<uint8_t>(le::load32(&exported) & 0xFFu);
}

void StoreInt(int32_t* field, int32_t value)
{
    le::store32(field, static_cast<uint32_t>(value));
}

void WrapStation(_QVFWirelessSiteSurInfo* out, const _LANDAPWirelessStation& in)
{
    CopyTextField(out->ssid, in.ssid);
    StoreInt(&out->stationValue, in.stationValue);
    uint16_t options = in.stationOptions.get();
    StoreInt(&out->stationOption0, Nibble(options, 0));
    StoreInt(&out->stationOption1, Nibble(options, 1));
    StoreInt(&out->stationOption2, Nibble(options, 2));
    StoreInt(&out->stationOption3, Nibble(options, 3));
}

// The Tilvo state queries tell a camera that said nothing from one whose
// reply failed the checks.
int TilvoStateResult(int finderResult)
{
    if (finderResult == CLANDAPObj::kNothingReceived)
        return QVF_ERR_NOTHING;
    return finderResult == 0 ? QVF_OK : QVF_ERR_FAILED;
}

}  // namespace

void CLANCamFinder::WrapWirelessSettings(_QVFWirelessSettings* out,
                                         const _LANDAPWirelessSettings& in)
{
    uint32_t options = in.packedOptions.get();  // bits 28-31 are not reported
    StoreInt(&out->settingA, in.settingA);
    StoreInt(&out->option0, Nibble(options, 0));
    CopyTextField(out->ssid, in.ssid);
    StoreInt(&out->settingB, in.settingB);
    StoreInt(&out->option2, Nibble(options, 2));
    StoreInt(&out->option1, Nibble(options, 1));
    StoreInt(&out->option3, Nibble(options, 3));
    StoreInt(&out->option4, Nibble(options, 4));
    StoreInt(&out->option5, Nibble(options, 5));
    CopyTextField(out->key1, in.key1);
    CopyTextField(out->key2, in.key2);
    CopyTextField(out->key3, in.key3);
    CopyTextField(out->key4, in.key4);
    CopyTextField(out->passphrase, in.passphrase);
    StoreInt(&out->option6, Nibble(options, 6));
}

void CLANCamFinder::UnwrapWirelessSettings(_LANDAPWirelessSettings* out,
                                           const _QVFWirelessSettings& in)
{
    *out = _LANDAPWirelessSettings{};  // bytes after each text go out as zeros
    out->settingA = LowByte(in.settingA);
    out->settingB = LowByte(in.settingB);
    CopyTextField(out->ssid, in.ssid);
    out->packedOptions.set(ToNibble(in.option0, 0) | ToNibble(in.option1, 1) |
                           ToNibble(in.option2, 2) | ToNibble(in.option3, 3) |
                           ToNibble(in.option4, 4) | ToNibble(in.option5, 5) |
                           ToNibble(in.option6, 6));
    CopyTextField(out->key1, in.key1);
    CopyTextField(out->key2, in.key2);
    CopyTextField(out->key3, in.key3);
    CopyTextField(out->key4, in.key4);
    CopyTextField(out->passphrase, in.passphrase);
}

void CLANCamFinder::WrapSimpleWireless(_QVFSimpleWireless* out, const _LANDAPSimpleWireless& in)
{
    StoreInt(&out->simpleA, in.simpleA);
    CopyTextField(out->ssid, in.ssid);
    StoreInt(&out->simpleB, in.simpleB);  // the one signed value
    StoreInt(&out->simpleC, in.simpleC);
    StoreInt(&out->simpleD, in.simpleD);
    StoreInt(&out->simpleE, in.simpleE);
    CopyTextField(out->key, in.key);
}

void CLANCamFinder::UnwrapSimpleWireless(_LANDAPSimpleWireless* out, const _QVFSimpleWireless& in)
{
    *out = _LANDAPSimpleWireless{};
    out->simpleA = LowByte(in.simpleA);
    CopyTextField(out->ssid, in.ssid);
    out->simpleB = static_cast<int8_t>(LowByte(in.simpleB));
    out->simpleC = LowByte(in.simpleC);
    out->simpleD = LowByte(in.simpleD);
    out->simpleE = LowByte(in.simpleE);
    CopyTextField(out->key, in.key);  // the camera's field holds one character less
}

int CLANCamFinder::GetCameraWireless(int index, _QVFCamSettings* settings, uint32_t* size)
{
    if (!settings || !size || !cameraManager.GetCameraObj(index))
        return -1;
    if (*size < QVF_WIRELESS_SIZE) {
        *size = QVF_WIRELESS_SIZE;
        return kContainerTooSmall;
    }
    WriteHeader(settings, QVF_WIRELESS_BODY_SIZE);
    _LANDAPWirelessSettings read = {};
    int result = cameraManager.GetCameraWireless(index, &read);
    if (result != 0)
        return result;
    WrapWirelessSettings(reinterpret_cast<_QVFWirelessSettings*>(settings), read);
    return 0;
}

int CLANCamFinder::GetCameraWirelessCap(int index, _QVFCamSettings* settings, uint32_t* size)
{
    if (!settings || !size || !cameraManager.GetCameraObj(index))
        return -1;
    if (*size < QVF_WIRELESS_CAP_SIZE) {
        *size = QVF_WIRELESS_CAP_SIZE;
        return kContainerTooSmall;
    }
    WriteHeader(settings, QVF_WIRELESS_CAP_BODY_SIZE);
    _LANDAPWirelessCapability read = {};
    int result = cameraManager.GetCameraWirelessCap(index, &read);
    if (result != 0)
        return result;

    _QVFWirelessCapability* out = reinterpret_cast<_QVFWirelessCapability*>(settings);
    le::store32(&out->capWord0, read.capWord0.get());
    out->capByte0 = read.capByte0;
    out->capByte1 = read.capByte1;
    out->capByte2 = read.capByte2;
    out->capByte3 = read.capByte3;
    out->capByte4 = read.capByte4;
    out->capByte5 = read.capByte5;
    le::store32(&out->capWord1, read.capWord1.get());
    return 0;
}

int CLANCamFinder::GetCameraSimpleWireless(int index, _QVFCamSettings* settings, uint32_t* size)
{
    if (!settings || !size || !cameraManager.GetCameraObj(index))
        return -1;
    if (*size < QVF_SIMPLE_WIRELESS_SIZE) {
        *size = QVF_SIMPLE_WIRELESS_SIZE;
        return kContainerTooSmall;
    }
    WriteHeader(settings, QVF_SIMPLE_WIRELESS_BODY_SIZE);
    _LANDAPSimpleWireless read = {};
    int result = cameraManager.GetCameraSimpleWireless(index, &read);
    if (result != 0)
        return result;
    WrapSimpleWireless(reinterpret_cast<_QVFSimpleWireless*>(settings), read);
    return 0;
}

int CLANCamFinder::SetCameraWireless(int index, _QVFCamSettings* settings, uint32_t size)
{
    if (!settings || !cameraManager.GetCameraObj(index))
        return -1;
    if (size != QVF_WIRELESS_SIZE || WrongHeader(settings, QVF_WIRELESS_BODY_SIZE))
        return -3;
    _LANDAPWirelessSettings write;
    UnwrapWirelessSettings(&write, *reinterpret_cast<const _QVFWirelessSettings*>(settings));
    return cameraManager.SetCameraWireless(index, &write);
}

int CLANCamFinder::SetCameraSimpleWireless(int index, _QVFCamSettings* settings, uint32_t size)
{
    if (!settings || !cameraManager.GetCameraObj(index))
        return -1;
    if (size != QVF_SIMPLE_WIRELESS_SIZE || WrongHeader(settings, QVF_SIMPLE_WIRELESS_BODY_SIZE))
        return -3;
    _LANDAPSimpleWireless write;
    UnwrapSimpleWireless(&write, *reinterpret_cast<const _QVFSimpleWireless*>(settings));
    return cameraManager.SetCameraSimpleWireless(index, &write);
}

int CLANCamFinder::GetLANDAPWirelessSiteSurInfo(int index, _QVFWirelessSiteSurInfo* list,
                                                int& count)
{
    // No room for a station (or a negative capacity): nothing to ask for.
    if (!list || count <= 0)
        return -1;
    std::unique_ptr<_LANDAPWirelessStation[]> stations(
        new (std::nothrow) _LANDAPWirelessStation[static_cast<size_t>(count)]);
    if (!stations)
        return -1;
    int result = cameraManager.GetWirelessSiteSurInfo(index, stations.get(), count);
    if (result == 0)
        for (int i = 0; i < count; ++i)
            WrapStation(&list[i], stations[static_cast<size_t>(i)]);
    return result;
}

int CLANCamFinder::GetWirelessAssociatedStatus(int index, _QVFWirelessAssociatedStatus* status,
                                               uint32_t* size)
{
    if (!status || !size || !cameraManager.GetCameraObj(index))
        return -1;
    if (*size < QVF_ASSOCIATED_STATUS_SIZE) {
        *size = QVF_ASSOCIATED_STATUS_SIZE;
        return kContainerTooSmall;
    }
    _tLANDAP_Wireless_AssociatedStatus read = {};
    int result = cameraManager.GetWirelessAssociatedStatus(index, &read);
    if (result != 0)
        return result;
    le::store32(&status->assocWord0, read.assocWord0.get());
    le::store32(&status->assocWord1, read.assocWord1.get());
    CopyTextField(status->ssid, read.ssid);
    return 0;
}

int CLANCamFinder::QueryNetworkStatus(int index, _QVFCamNetworkStatus* status)
{
    if (!status || !cameraManager.GetCameraObj(index))
        return -1;
    _LANDAPNetworkStatus read = {};
    int result = cameraManager.QueryNetworkStatus(index, &read);
    if (result != 0)
        return result;
    le::store32(&status->statusWord0, read.statusWord0.get());
    WriteAddressText(status->statusAddress0, read.statusAddress0.get());
    le::store32(&status->statusWord1, read.statusWord1.get());
    WriteAddressText(status->statusAddress1, read.statusAddress1.get());
    le::store32(&status->statusWord2, read.statusWord2.get());
    return 0;
}

int CLANCamFinder::QueryTilvoURL(int index, char* url, short* size)
{
    if (!url || !size || !cameraManager.GetCameraObj(index))
        return -1;
    _TILVOURL read = {};
    int result = cameraManager.QueryTilvoURL(index, &read);
    if (result != 0)
        return result;
    // A URL that fills all 64 bytes is taken whole; its terminator is ours.
    size_t length = strnlen(read.url, sizeof read.url);
    short need = static_cast<short>(length + 1);
    if (*size < need) {  // a negative capacity too
        *size = need;
        return kContainerTooSmall;
    }
    std::memcpy(url, read.url, length);
    std::memset(url + length, 0, static_cast<size_t>(*size) - length);
    *size = need;
    return 0;
}

int CLANCamFinder::GetTilvoEnabled(int index, int* enabled)
{
    if (!enabled || !cameraManager.GetCameraObj(index))
        return -1;
    _TILVOEnable read = {};
    int result = cameraManager.GetTilvoEnabled(index, &read);
    // A reply that failed the checks still reports what it carried.
    if (result == 0 || result == 1)
        *enabled = read.enableFlag;
    return result;
}

int CLANCamFinder::TilvoQueryProcState(int index, int* state0, int* state1, int* state2)
{
    if (!state0 || !state1 || !state2 || !cameraManager.GetCameraObj(index))
        return -1;
    _TILVOProcStatus read = {};
    int result = cameraManager.TilvoQueryProcState(index, &read);
    if (result == 0 || result == 1) {
        *state0 = static_cast<int>(read.procState0.get());
        *state1 = static_cast<int>(read.procState1.get());
        *state2 = static_cast<int>(read.procState2.get());
    }
    return result;
}

int CLANCamFinder::EnableTilvo(int index, int enable)
{
    if (!cameraManager.GetCameraObj(index))
        return -1;
    _TILVOEnable write = {};
    write.enableFlag = static_cast<uint8_t>(enable & 0xFF);
    return cameraManager.EnableTilvo(index, &write);
}

// dnsmasq, which many routers run, first pings the address it means to
// offer and answers a DISCOVER only after about 3 seconds; with the idle
// limit tested once a second, any limit above 3000 ms waits to the fourth
// second, in time for it.
constexpr unsigned long kDHCPWaitMs = 3500;

int CLANCamFinder::GetIntfMAC(unsigned int* intfAddress, MAC_ADDR* mac)
{
    if (!mac)
        return 0;
    CAdapterEnumerator& adapters = cameraManager.Adapters();
    int index = adapters.FindAdapterIP(intfAddress);
    return index >= 0 ? adapters.GetAdapterMAC(index, mac) : 0;
}

int CLANCamFinder::GetIntfDHCP(unsigned int* intfAddress, int* unused, char* text, short* size)
{
    MAC_ADDR mac;
    if (!unused || !GetIntfMAC(intfAddress, &mac))
        return 0;

    DHCPDiscover discover;
    BuildDHCPDiscover(&discover, mac);

    CBCModule module;
    module.Create(intfAddress, kDHCPClientPort, 0);
    module.Send(reinterpret_cast<unsigned char*>(&discover), sizeof discover, nullptr,
                kDHCPServerPort, 0);
    unsigned char answer[1024];
    unsigned int server = 0;
    int received = module.Receive(kDHCPWaitMs, answer, sizeof answer, &server, nullptr, nullptr);
    module.Destroy();

    if (received < 1) {
        *size = 0;
        printf("No DHCP Server!\n");
        return 0;
    }
    const char* address = inet_ltoa(server);
    short length = static_cast<short>(std::strlen(address));
    short needed = static_cast<short>(length + 1);
    if (length < *size) {
        std::memcpy(text, address, static_cast<size_t>(needed));
        *size = needed;
        return 1;
    }
    *size = needed;
    return 0;
}

int CLANCamFinder::GetFreeIP(unsigned int* intfAddress, char* text, short* size)
{
    if (!text)
        return 0;
    CAdapterEnumerator& adapters = cameraManager.Adapters();
    int index = adapters.FindAdapterIP(intfAddress);
    if (index < 0)
        return 0;
    return adapters.GetFreeIP(index, text, size);
}

namespace {

// The DHCP probe and the free address share their steps: the camera's
// interface, the finder operation, then the size rules.
int InterfaceTextQuery(QVFFinderHandle finder, int index, char* text, short* size,
                       int (*query)(CLANCamFinder*, unsigned int*, char*, short*))
{
    if (!text || !size)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    unsigned int intfAddress = 0;
    if (!finder->Manager().GetCamObjIntf(index, &intfAddress))
        return QVF_ERR_FAILED;
    short count = *size;
    if (query(finder, &intfAddress, text, &count)) {
        *size = count;
        return QVF_OK;
    }
    if (count == 0) {
        *size = 0;
        return QVF_ERR_NOTHING;
    }
    if (count > *size) {
        *size = count;
        return QVF_ERR_TOO_SMALL;
    }
    return QVF_ERR_FAILED;
}

}  // namespace

extern "C" {

QVFFinderHandle QVFCreateFinder(void)
{
    return new (std::nothrow) CLANCamFinder();
}

void QVFDestroyFinder(QVFFinderHandle finder)
{
    delete finder;
}

int QVFFinderSearch(QVFFinderHandle finder, int flag)
{
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    if (flag != 0)
        return QVF_ERR_FAILED;
    int answered = finder->Manager().Refresh(CLANCamFinder::kSearchTimeMs, nullptr, nullptr);
    return answered ? QVF_OK : QVF_ERR_FAILED;
}

int QVFGetCameraNum(QVFFinderHandle finder)
{
    if (MissingHandle(finder))
        return 0;
    return finder->Manager().GetCameraNum();
}

int QVFGetCameraInfo(QVFFinderHandle finder, int index, _QVFCamSettings* record, uint32_t* size)
{
    if (!size)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    if (finder->Manager().UpdateCameraNetwork(index) != 1)
        return QVF_ERR_FAILED;
    int result = finder->WrapCameraInfo(index, record, size);
    if (result == kRecordTooSmall)
        return QVF_ERR_TOO_SMALL;
    return result == 0 ? QVF_OK : QVF_ERR_FAILED;
}

int QVFGetCameraInfoL(QVFFinderHandle finder, int index, _QVFCamSettings* record, uint32_t* size)
{
    if (!size)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    int result = finder->WrapCameraInfo(index, record, size);
    if (result == kRecordTooSmall)
        return QVF_ERR_TOO_SMALL;
    return result == 0 ? QVF_OK : QVF_ERR_FAILED;
}

int QVFGetCameraMAC(QVFFinderHandle finder, int index, MAC_ADDR* mac)
{
    if (!mac)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    MAC_ADDR found;
    if (!finder->Manager().GetCameraMAC(index, &found))
        return QVF_ERR_FAILED;
    *mac = found;
    return QVF_OK;
}

int QVFFindCameraIdxByMAC(QVFFinderHandle finder, MAC_ADDR* mac)
{
    if (!mac)
        return QVF_ERR_FAILED;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    MAC_ADDR wanted = *mac;
    return finder->Manager().FindCamIdxByMAC(&wanted);
}

int QVFSetFinderCamAuth(QVFFinderHandle finder, int index, const char* user, const char* password)
{
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    return finder->SetAuthentication(index, user, password) ? QVF_OK : QVF_ERR_FAILED;
}

int QVFGetLANDAPOptionCmd(QVFFinderHandle finder, int index, unsigned short* codes, int* count)
{
    if (!codes || !count)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    int entries = *count;
    int result = finder->Manager().GetSupportedCommand(index, codes, entries);
    *count = entries;  // unchanged unless the camera's list was at hand
    if (result == 0)
        return QVF_OK;
    return result == -6 ? QVF_ERR_TOO_SMALL : QVF_ERR_FAILED;
}

int QVFSetCameraInfo(QVFFinderHandle finder, int index, _QVFCamSettings* settings, uint32_t size,
                     _QVFFinderResult* result, int noWait)
{
    return WriteSettings(finder, index, settings, size, &CLANCamFinder::SetCameraSetting, result,
                         noWait);
}

int QVFGetCameraNetwork(QVFFinderHandle finder, int index, _QVFCamNetwork* network)
{
    if (!network)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    CLANDAPMgr& manager = finder->Manager();
    _NetworkSetting setting;
    if (manager.UpdateCameraNetwork(index) != 1 || manager.GetCameraNetwork(index, &setting) != 1)
        return QVF_ERR_FAILED;
    le::store32(&network->dhcpEnabled, static_cast<uint32_t>(setting.dhcpEnabled));
    WriteAddressText(network->ipAddress, setting.ipAddress);
    WriteAddressText(network->subnetMask, setting.subnetMask);
    WriteAddressText(network->gateway, setting.gateway);
    WriteAddressText(network->dns1, setting.dns1);
    WriteAddressText(network->dns2, setting.dns2);
    return QVF_OK;
}

int QVFChangeAdminPassword(QVFFinderHandle finder, int index, const char* user,
                           const char* password, _QVFFinderResult* result, int noWait)
{
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    int status = finder->Manager().ChangeAdminPassword(index, user, password);
    ProcessResult(finder, index, status, result, noWait);
    return status == 0 ? QVF_OK : QVF_ERR_FAILED;
}

int QVFFinderVerifyAuth(QVFFinderHandle finder, int index)
{
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    switch (finder->Manager().VerifyAuthorization(index)) {
    case 0:
        return QVF_OK;
    case 2:
        return QVF_ERR_AUTH;
    case 3:
        return QVF_ERR_AUTH_LOCKED;
    default:
        return QVF_ERR_FAILED;
    }
}

int QVFCommitSettings(QVFFinderHandle finder, int index, _QVFFinderResult* result, int noWait)
{
    return RunMaintenance(finder, index, &CLANDAPMgr::CommitSettings, result, noWait);
}

int QVFResetCamera(QVFFinderHandle finder, int index, _QVFFinderResult* result, int noWait)
{
    return RunMaintenance(finder, index, &CLANDAPMgr::ResetCamera, result, noWait);
}

int QVFFactoryResetCamera(QVFFinderHandle finder, int index, _QVFFinderResult* result, int noWait)
{
    return RunMaintenance(finder, index, &CLANDAPMgr::FactoryResetCamera, result, noWait);
}

int QVFGetAdvNetwork(QVFFinderHandle finder, int index, _QVFCamSettings* settings, uint32_t* size)
{
    return ReadSettings(finder, index, settings, size, &CLANCamFinder::GetCameraAdvNetwork);
}

int QVFSetAdvNetwork(QVFFinderHandle finder, int index, _QVFCamSettings* settings, uint32_t size,
                     _QVFFinderResult* result, int noWait)
{
    return WriteSettings(finder, index, settings, size, &CLANCamFinder::SetCameraAdvNetwork, result,
                         noWait);
}

int QVFGetDDNSProvidersCount(QVFFinderHandle finder, int index, int* count)
{
    if (!count)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    return finder->GetDDNSProvidersCount(index, count) == 0 ? QVF_OK : QVF_ERR_FAILED;
}

int QVFGetDDNSProviderList(QVFFinderHandle finder, int index, int provider, char* name, int length)
{
    if (!name)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    char entry[sizeof(_stDDNSName)] = {};
    if (finder->GetDDNSProvider(index, provider, entry) != 0)
        return QVF_ERR_FAILED;
    if (length > 0)  // a length of 0 or below writes nothing
        std::strncpy(name, entry, static_cast<size_t>(length));
    return QVF_OK;
}

int QVFGetCameraDatetime(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                         uint32_t* size)
{
    return ReadSettings(finder, index, settings, size, &CLANCamFinder::GetCameraDatetime);
}

int QVFSetCameraDatetime(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                         uint32_t size, _QVFFinderResult* result, int noWait)
{
    return WriteSettings(finder, index, settings, size, &CLANCamFinder::SetCameraDatetime, result,
                         noWait);
}

int QVFGetWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings, uint32_t* size)
{
    return ReadSettings(finder, index, settings, size, &CLANCamFinder::GetCameraWireless);
}

int QVFSetWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings, uint32_t size,
                   _QVFFinderResult* result, int noWait)
{
    return WriteSettings(finder, index, settings, size, &CLANCamFinder::SetCameraWireless, result,
                         noWait);
}

int QVFGetSimpleWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                         uint32_t* size)
{
    return ReadSettings(finder, index, settings, size, &CLANCamFinder::GetCameraSimpleWireless);
}

int QVFSetSimpleWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                         uint32_t size, _QVFFinderResult* result, int noWait)
{
    return WriteSettings(finder, index, settings, size, &CLANCamFinder::SetCameraSimpleWireless,
                         result, noWait);
}

int QVFGetWirelessCapability(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                             uint32_t* size)
{
    if (!settings)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    // The one getter that reports a small container as -6.
    int result = finder->GetCameraWirelessCap(index, settings, size);
    if (result == kContainerTooSmall)
        return QVF_ERR_CAP_TOO_SMALL;
    return result == 0 ? QVF_OK : QVF_ERR_FAILED;
}

int QVFInitWirelessSiteSurvey(QVFFinderHandle finder, int index, _QVFFinderResult* result,
                              int noWait)
{
    return RunMaintenance(finder, index, &CLANDAPMgr::InitWirelessSiteSurvey, result, noWait);
}

int QVFGetWirelessSiteSurInfo(QVFFinderHandle finder, int index, _QVFWirelessSiteSurInfo* list,
                              int* count)
{
    if (!list || !count)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    int entries = *count;
    int result = finder->GetLANDAPWirelessSiteSurInfo(index, list, entries);
    *count = entries;  // unchanged unless the camera's list came back whole
    return GetterResult(result);
}

int QVFGetWirelessAssociatedStatus(QVFFinderHandle finder, int index,
                                   _QVFWirelessAssociatedStatus* status, uint32_t* size)
{
    if (!status)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    return GetterResult(finder->GetWirelessAssociatedStatus(index, status, size));
}

int QVFQueryNetworkStatus(QVFFinderHandle finder, int index, _QVFCamNetworkStatus* status)
{
    if (!status)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    return finder->QueryNetworkStatus(index, status) == 0 ? QVF_OK : QVF_ERR_FAILED;
}

int QVFQueryTilvoURL(QVFFinderHandle finder, int index, char* url, short* size)
{
    if (!url || !size)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    return GetterResult(finder->QueryTilvoURL(index, url, size));
}

int QVFGetTilvoEnabled(QVFFinderHandle finder, int index, int* enabled)
{
    if (!enabled)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    return TilvoStateResult(finder->GetTilvoEnabled(index, enabled));
}

int QVFTilvoQueryProcState(QVFFinderHandle finder, int index, int* state0, int* state1,
                           int* state2)
{
    if (!state0 || !state1 || !state2)
        return QVF_ERR_NULL_POINTER;
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    return TilvoStateResult(finder->TilvoQueryProcState(index, state0, state1, state2));
}

int QVFEnableTilvo(QVFFinderHandle finder, int index, int enable, _QVFFinderResult* result,
                   int noWait)
{
    if (MissingHandle(finder))
        return QVF_ERR_FAILED;
    int status = finder->EnableTilvo(index, enable);
    ProcessResult(finder, index, status, result, noWait);
    if (status == 0)
        return QVF_OK;
    return status == 2 ? QVF_ERR_AUTH : QVF_ERR_FAILED;
}

int QVFDHCPDiscover(QVFFinderHandle finder, int index, char* text, short* size)
{
    return InterfaceTextQuery(finder, index, text, size,
                              [](CLANCamFinder* f, unsigned int* intf, char* t, short* n) {
                                  int unused = 0;
                                  return f->GetIntfDHCP(intf, &unused, t, n);
                              });
}

int QVFGetFreeIP(QVFFinderHandle finder, int index, char* text, short* size)
{
    return InterfaceTextQuery(finder, index, text, size,
                              [](CLANCamFinder* f, unsigned int* intf, char* t, short* n) {
                                  return f->GetFreeIP(intf, t, n);
                              });
}

}  // extern "C"
