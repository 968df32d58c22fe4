// A LANDAP camera: its credentials, the directed exchange with its reply
// rules, and one operation per camera command, by feature.
#include "LANDAPObj.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "AdapterEnumerator.h"
#include "base64.h"
#include "BCModule.h"
#include "Diagnostics.h"

namespace {

// Sends per exchange, each after the last attempt went unanswered.
constexpr int kExchangeSends = 8;
constexpr int kRefreshPassSends = 4;  // in each of the refresh's two passes
constexpr int kSupportedListSends = 6;
constexpr int kSurveySends = 6;

constexpr unsigned kTilvoStateReplySize = LANDAP_HEADER_SIZE + 16;

// The generator is never seeded: it only spreads waiting times.
unsigned long RandomAddition()
{
    return static_cast<unsigned long>(rand() % 500);
}

unsigned long RandomGrowth()
{
    return 200 + static_cast<unsigned long>(rand() % 300);
}

// One exchange with a camera: a socket of its own for the exchange's
// duration, sending through the interface the camera was found on (so a
// camera on a foreign subnet is still reached), and the schedule of its
// attempts. The first wait is the base plus 0 to 499 ms; each further
// attempt waits 200 to 499 ms longer.
class CameraExchange {
public:
    CameraExchange(unsigned int* bindAddress, unsigned sendInterface, unsigned long baseWait,
                   int sends)
        : sendInterface(sendInterface)
    {
        module.Create(bindAddress, 0, 0);  // a failed bind leaves receives returning -1
        module.SetSendInterface(sendInterface);
        Schedule(baseWait, sends);
    }
    ~CameraExchange() { module.Destroy(); }

    CameraExchange(const CameraExchange&) = delete;
    CameraExchange& operator=(const CameraExchange&) = delete;

    // Starts the attempts afresh on the same socket.
    void Schedule(unsigned long baseWait, int sends)
    {
        wait = baseWait + RandomAddition();
        sendsLeft = sends;
    }

    // Whether the request went out. One the system refuses for good (the
    // adapter is down or gone, no route) ends the exchange: sending again
    // would only fail again, each time after a whole wait.
    bool Send(const unsigned char* request, unsigned length, unsigned short port)
    {
        if (unsendable)
            return false;
        if (module.Send(const_cast<unsigned char*>(request), length, nullptr, port, 0) >= 0 ||
            PassesOver(module.LastError()))
            return true;
        unsendable = true;
        const std::string why = std::strerror(module.LastError());
        if (sendInterface != 0)
            Diagnose("The request to the camera cannot be sent: %s (%s); not sent again\n",
                     CurrentAdapterState(sendInterface).Describe().c_str(), why.c_str());
        else
            Diagnose("The request to the camera cannot be sent: %s; not sent again\n", why.c_str());
        return false;
    }

    // Gathers up to `length` bytes with the current wait as idle limit;
    // -1 at once when the request could not be sent.
    int Receive(unsigned char* into, unsigned length)
    {
        if (unsendable)
            return -1;
        return module.Receive(wait, into, length, nullptr, nullptr, nullptr);
    }

    // Whether another attempt is left; if so its wait has grown.
    bool Retry()
    {
        if (unsendable || --sendsLeft <= 0)
            return false;
        wait += RandomGrowth();
        return true;
    }

    // Attempts left after the one about to be made.
    int RetriesLeft() const { return sendsLeft - 1; }
    unsigned long Wait() const { return wait; }

private:
    // Send failures that pass: the attempt counts as unanswered.
    static bool PassesOver(int error)
    {
        return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS || error == EINTR;
    }

    CBCModule module;
    unsigned sendInterface;
    unsigned long wait = 0;
    int sendsLeft = 0;
    bool unsendable = false;
};

// A site survey datagram already taken, kept to tell a copy of it. A type
// of its own keeps the container's code out of the exported symbols.
struct TakenDatagram {
    std::vector<unsigned char> bytes;
    bool operator==(const TakenDatagram& other) const { return bytes == other.bytes; }
};

// Writes the Base64 text of a credential into a 64-byte slot, cut to the
// slot, with no terminator when it fills the slot.
void EncodeIntoSlot(unsigned char* slot, const char* text)
{
    std::memset(slot, 0, LANDAP_AUTH_SLOT_SIZE);
    if (!text)
        return;
    unsigned int length = static_cast<unsigned int>(std::strlen(text));
    std::vector<unsigned char> encoded(4 * ((length + 2) / 3) + 1);
    int written = Base64_Encode(reinterpret_cast<unsigned char*>(const_cast<char*>(text)), length,
                                encoded.data());
    std::memcpy(slot, encoded.data(),
                std::min<size_t>(static_cast<size_t>(written), LANDAP_AUTH_SLOT_SIZE));
}

template <class Body>
const Body& BodyOf(const _LANDAPPacket& packet)
{
    return *reinterpret_cast<const Body*>(packet.body);
}

}  // namespace

// ---- The object, its packet buffer and its device information ----

CLANDAPObj::CLANDAPObj() {}

CLANDAPObj::~CLANDAPObj()
{
    CleanUpDDNSProviders();
}

int CLANDAPObj::AssignInitData(unsigned char* body, unsigned long length, MAC_ADDR* mac,
                               unsigned int* localAddr)
{
    CLANCamObject::AssignInitData(body, length, mac, localAddr);
    if (length != LANDAP_DEVICE_INFO_SIZE)
        return 0;
    StoreCamInfo(reinterpret_cast<_LANDAP_Device_Info*>(body));
    return 1;
}

void CLANDAPObj::StoreCamInfo(_LANDAP_Device_Info* info)
{
    if (!info)
        return;
    networkSetting.dhcpEnabled = info->dhcpEnabled != 0 ? 1 : 0;
    networkSetting.ipAddress = info->ipAddress.get();
    networkSetting.subnetMask = info->subnetMask.get();
    networkSetting.gateway = info->gateway.get();
    networkSetting.dns1 = info->dns1.get();
    networkSetting.dns2 = info->dns2.get();
    cameraIP = info->ipAddress.get();
    std::memcpy(&deviceInfo, info, sizeof deviceInfo);
}

// ---- Credentials ----

const unsigned char* CLANDAPObj::EncodedUser() const
{
    static const unsigned char kNone[sizeof(EncodedCredentials::encodedUser)] = {};
    return encoded ? encoded->encodedUser : kNone;
}

const unsigned char* CLANDAPObj::EncodedPassword() const
{
    static const unsigned char kNone[sizeof(EncodedCredentials::encodedPassword)] = {};
    return encoded ? encoded->encodedPassword : kNone;
}

void CLANDAPObj::SetAuthentication(const char* user, const char* pass)
{
    CLANCamObject::SetAuthentication(user, pass);
    if (!encoded)
        encoded.reset(new EncodedCredentials());

    std::memset(encoded->encodedUser, 0, LANDAP_AUTH_SLOT_SIZE);
    if (user)
        Base64_Encode(reinterpret_cast<unsigned char*>(userName),
                      static_cast<unsigned int>(std::strlen(userName)), encoded->encodedUser);

    std::memset(encoded->encodedPassword, 0, LANDAP_AUTH_SLOT_SIZE);
    if (pass)
        Base64_Encode(reinterpret_cast<unsigned char*>(password),
                      static_cast<unsigned int>(std::strlen(password)), encoded->encodedPassword);
}

void CLANDAPObj::MakeAuthField(unsigned char* field, unsigned short* length)
{
    if (!field || !length)
        return;
    *length = LANDAP_AUTH_FIELD_SIZE;
    std::memcpy(field, EncodedUser(), LANDAP_AUTH_SLOT_SIZE);
    std::memcpy(field + LANDAP_AUTH_SLOT_SIZE, EncodedPassword(), LANDAP_AUTH_SLOT_SIZE);
}

void CLANDAPObj::EncodeAuthValue(unsigned char* block, const char* user, const char* pass)
{
    EncodeIntoSlot(block, user);
    EncodeIntoSlot(block + LANDAP_AUTH_SLOT_SIZE, pass);
}

void CLANDAPObj::WarnIfNoCredentials(uint16_t command)
{
    bool userMissing = EncodedUser()[0] == 0;
    bool passwordMissing = EncodedPassword()[0] == 0;
    bool warn = false;
    switch (LANDAPCommandOf(command).warning) {
    case CredentialWarning::WhenBothMissing:
        warn = userMissing && passwordMissing;
        break;
    case CredentialWarning::WhenEitherMissing:
        warn = userMissing || passwordMissing;
        break;
    case CredentialWarning::None:
        break;
    }
    if (warn)
        Diagnose("Authentication information does not exist!\n");
}

// ---- The directed exchange and its reply rules ----

_LANDAPPacket& CLANDAPObj::BuildRequest(uint16_t command, unsigned short seq, const void* data,
                                        unsigned size)
{
    WarnIfNoCredentials(command);
    return ComposeRequest(command, seq, data, size);
}

_LANDAPPacket& CLANDAPObj::ComposeRequest(uint16_t command, unsigned short seq, const void* data,
                                          unsigned size)
{
    _LANDAPPacket& packet = Packet();
    BuildRequestHeader(&packet.header, seq, command, macAddress, cameraIP, LANDAP_REQUEST_MARK, 0);
    unsigned short authLength = 0;
    if (LANDAPCommandOf(command).carriesCredentials)
        MakeAuthField(packet.body, &authLength);
    if (size != 0)
        std::memcpy(packet.body + authLength, data, size);
    packet.header.bodyLength.set(static_cast<uint16_t>(authLength + size));
    return packet;
}

int CLANDAPObj::Exchange(unsigned int replyLength)
{
    _LANDAPPacket& packet = Packet();
    const LANDAPCommandInfo& command = LANDAPCommandOf(packet.header.command.get());
    return CommitData(&packet, packet.bytes(), replyLength, command.baseWaitMs, 1, command.port);
}

int CLANDAPObj::CommitData(_LANDAPPacket* request, unsigned char* reply, unsigned int replyLength,
                           unsigned long baseWait, int retry, unsigned short port)
{
    if (!request || !reply || replyLength == 0)
        return 0;

    CameraExchange exchange(nullptr, foundOnInterface, baseWait, kExchangeSends);
    std::vector<unsigned char> scratch(std::max(replyLength, LANDAP_HEADER_SIZE), 0);
    const LANDAPHeader* got = reinterpret_cast<const LANDAPHeader*>(scratch.data());
    int count = 0;
    for (;;) {
        if (!exchange.Send(request->bytes(), request->datagramLength(), port)) {
            count = -1;  // it said why
            break;
        }
        count = exchange.Receive(scratch.data(), replyLength);
        Diagnose("Commit Data result:  %d bytes!\n", count);
        if (count == static_cast<int>(replyLength))
            break;
        if (retry != 1 || got->errorCode.get() == LANDAP_ERR_NO_RETRY || !exchange.Retry())
            break;
        Diagnose("Get iRet=%d != nRcvSize=%d, so Retry : last iRetry=%d\n", count,
               static_cast<int>(replyLength), exchange.RetriesLeft());
    }

    if (count != 0)
        std::memcpy(reply, scratch.data(), replyLength);
    return count;
}

bool CLANDAPObj::IsAnswerTo(const LANDAPHeader& reply, unsigned short seq)
{
    MAC_ADDR from = reply.targetMAC;
    return reply.sequence.get() == seq && IsMACMatch(&from);
}

int CLANDAPObj::ApplyGetRule(int count, unsigned short seq)
{
    const LANDAPHeader& reply = Packet().header;
    if (count < 1 || !IsAnswerTo(reply, seq) || reply.errorCode.get() != LANDAP_ERR_SUCCESS)
        return get_rule::kNoReply;
    return get_rule::kDone;
}

int CLANDAPObj::ApplyActionRule(int count, unsigned short seq)
{
    if (count < 1 || !IsAnswerTo(Packet().header, seq))
        return action_rule::kNoReply;
    return ProcessResponse(&Packet());
}

int CLANDAPObj::ProcessResponse(_LANDAPPacket* reply)
{
    if (!reply)
        return action_rule::kNoPacket;
    uint16_t error = reply->header.errorCode.get();
    if (error == LANDAP_ERR_CODE2)
        return action_rule::kErrorCode2;
    if (error != LANDAP_ERR_SUCCESS)
        return action_rule::kRefused;

    uint16_t bodyLength = reply->header.bodyLength.get();
    if (bodyLength == sizeof(LANDAPActionResult)) {
        const LANDAPActionResult& words = BodyOf<LANDAPActionResult>(*reply);
        lastResult.failureCode = 0;
        lastResult.resultValue = static_cast<int32_t>(words.resultValue.get());
        lastResult.waitTime = static_cast<int32_t>(words.waitTime.get());
        return action_rule::kDone;
    }
    lastResult.failureCode = bodyLength == sizeof(LANDAPResultWord)
                                 ? static_cast<int32_t>(BodyOf<LANDAPResultWord>(*reply).value.get())
                                 : 0;
    lastResult.resultValue = 0;
    lastResult.waitTime = 0;
    return action_rule::kRefused;
}

int CLANDAPObj::RunActionCommand(uint16_t command, unsigned short seq, const void* data,
                                 unsigned size)
{
    BuildRequest(command, seq, data, size);
    return ApplyActionRule(Exchange(LANDAP_ACTION_REPLY_SIZE), seq);
}

int CLANDAPObj::RunGetCommand(uint16_t command, unsigned short seq, void* body, unsigned size,
                              BodyLength check)
{
    BuildRequest(command, seq);
    int count = Exchange(LANDAP_HEADER_SIZE + size);
    const _LANDAPPacket& reply = Packet();
    if (ApplyGetRule(count, seq) != get_rule::kDone ||
        (check == BodyLength::Exact && reply.header.bodyLength.get() != size))
        return get_rule::kNoReply;
    std::memcpy(body, reply.body, size);
    return get_rule::kDone;
}

// ---- Device information refresh and supported commands ----

int CLANDAPObj::UpdateNetworkSetting(unsigned short seq)
{
    return UpdateCameraInfo(seq);
}

int CLANDAPObj::UpdateCameraInfo(unsigned short seq)
{
    LANDAPHeader request;
    BuildRequestHeader(&request, seq, LANDAP_CMD_DEVICE_INFO, macAddress, cameraIP,
                       LANDAP_REQUEST_MARK, 0);
    unsigned int bindAddress = intfAddress;
    const LANDAPCommandInfo& refresh = LANDAPCommandOf(LANDAP_CMD_DEVICE_INFO);
    CameraExchange exchange(&bindAddress, foundOnInterface, refresh.baseWaitMs, kRefreshPassSends);

    _LANDAPPacket& reply = Packet();
    int delivered = 0;
    for (;;) {
        if (!exchange.Send(reinterpret_cast<unsigned char*>(&request), LANDAP_HEADER_SIZE,
                           refresh.port))
            break;  // it said why
        // Another camera's answer to its own request: listen again, without
        // sending, but only as long as one receive may last, so that a
        // stream of answers for other cameras cannot hold the refresh.
        auto listenUntil = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(CBCModule::LongestReceiveMs(exchange.Wait()));
        bool fromThisCamera = false;
        do {
            delivered = exchange.Receive(reply.bytes(), LANDAP_DEVICE_INFO_REPLY_SIZE);
            fromThisCamera = delivered >= 1 && MACEqual(reply.header.targetMAC, request.targetMAC);
        } while (delivered >= 1 && !fromThisCamera &&
                 std::chrono::steady_clock::now() < listenUntil);
        // Answers for other cameras until the window closed bring nothing
        // for this one: the attempt went unanswered.
        if (fromThisCamera)
            break;
        if (exchange.Retry()) {
            Diagnose("Retry %d time\n", kRefreshPassSends - 1 - exchange.RetriesLeft());
        } else if (request.errorCode.get() == LANDAP_REQUEST_MARK) {
            // Some cameras only answer a refresh that carries no request mark.
            request.errorCode.set(0);
            exchange.Schedule(refresh.baseWaitMs, kRefreshPassSends);
        } else {
            break;
        }
    }

    // A reply cut short would leave older bytes in the body: only a whole
    // one is stored.
    if (delivered != static_cast<int>(LANDAP_DEVICE_INFO_REPLY_SIZE) ||
        reply.header.bodyLength.get() != LANDAP_DEVICE_INFO_SIZE || !IsAnswerTo(reply.header, seq) ||
        reply.header.errorCode.get() != LANDAP_ERR_SUCCESS)
        return 0;

    StoreCamInfo(reinterpret_cast<_LANDAP_Device_Info*>(reply.body));
    return 1;
}

int CLANDAPObj::AnswerSupportedFromCache(unsigned short* list, int* count)
{
    if (supportedCount > *count) {
        *count = supportedCount;
        return list_read::kTooSmall;
    }
    std::memcpy(list, supportedCommands, sizeof(uint16_t) * supportedCount);
    *count = supportedCount;
    return list_read::kCopied;
}

int CLANDAPObj::GetSupportedCommand(unsigned short* list, int* count, unsigned short seq)
{
    if (!list)
        return list_read::kNoReply;
    WarnIfNoCredentials(LANDAP_CMD_SUPPORTED);
    if (supportedCount != 0)
        return AnswerSupportedFromCache(list, count);

    // The warning was given above, also for an answer from the cache.
    _LANDAPPacket& packet = ComposeRequest(LANDAP_CMD_SUPPORTED, seq);
    const LANDAPCommandInfo& command = LANDAPCommandOf(LANDAP_CMD_SUPPORTED);
    CameraExchange exchange(nullptr, foundOnInterface, command.baseWaitMs, kSupportedListSends);
    unsigned char replyBuffer[LANDAP_SUPPORTED_REPLY_SIZE] = {};
    int received = 0;
    do {
        exchange.Send(packet.bytes(), packet.datagramLength(), command.port);
        received = exchange.Receive(replyBuffer, sizeof replyBuffer);
    } while (received == 0 && exchange.Retry());
    if (received <= 0)
        return list_read::kNoReply;

    const LANDAPHeader& reply = *reinterpret_cast<const LANDAPHeader*>(replyBuffer);
    uint16_t error = reply.errorCode.get();
    if (error != LANDAP_ERR_SUCCESS || !IsAnswerTo(reply, seq))
        return error == LANDAP_ERR_NO_RETRY ? list_read::kLocked : list_read::kRefused;

    const LANDAPCommandList& codes =
        *reinterpret_cast<const LANDAPCommandList*>(replyBuffer + LANDAP_HEADER_SIZE);
    const unsigned maxEntries = sizeof codes.codes / sizeof codes.codes[0];
    unsigned entries = std::min<unsigned>(reply.bodyLength.get() / 2, maxEntries);
    for (unsigned i = 0; i < entries; ++i) {
        uint16_t code = codes.codes[i].get();
        if (IsOptionalCommand(code) && supportedCount < kMaxSupportedCommands)
            supportedCommands[supportedCount++] = code;
    }
    return AnswerSupportedFromCache(list, count);
}

// ---- Basic settings and credentials ----

int CLANDAPObj::SetCameraSetting(_LANDAP_Basic_Set* set, unsigned short seq)
{
    _LANDAP_Basic_Set body = *set;
    body.flags1 = 0;  // the flag bytes are not transmitted
    body.flags2 = 0;
    return RunActionCommand(LANDAP_CMD_SET_BASIC, seq, &body, sizeof body);
}

int CLANDAPObj::SetNetworkSetting(_NetworkSetting* setting, unsigned short seq)
{
    int refused = CLANCamObject::SetNetworkSetting(setting, seq);
    if (refused != action_rule::kDone)
        return refused;
    _LANDAP_Basic_Set set = {};
    set.ipAddress.set(setting->ipAddress);
    set.subnetMask.set(setting->subnetMask);
    set.gateway.set(setting->gateway);
    set.dns1.set(setting->dns1);
    set.dns2.set(setting->dns2);
    set.dhcpEnabled = static_cast<uint8_t>(setting->dhcpEnabled & 0xFF);
    return SetCameraSetting(&set, seq);
}

int CLANDAPObj::ChangeAdminPassword(const char* user, const char* pass, unsigned short seq)
{
    unsigned char newPair[LANDAP_AUTH_FIELD_SIZE];
    EncodeAuthValue(newPair, user, pass);
    // Without a new user name the camera keeps its current one.
    if (!user)
        std::memcpy(newPair, EncodedUser(), LANDAP_AUTH_SLOT_SIZE);
    return RunActionCommand(LANDAP_CMD_CHANGE_ADMIN, seq, newPair, sizeof newPair);
}

int CLANDAPObj::VerifyAuthorization(unsigned short seq)
{
    BuildRequest(LANDAP_CMD_VERIFY_AUTH, seq);
    int count = Exchange(LANDAP_VERIFY_REPLY_SIZE);
    // Another camera's answer, or one to another request, says nothing
    // about the credentials held for this camera.
    const _LANDAPPacket& reply = Packet();
    if (count < 1 || !IsAnswerTo(reply.header, seq))
        return credential_check::kNoReply;
    uint16_t error = reply.header.errorCode.get();
    if (error == LANDAP_ERR_NO_RETRY)
        return credential_check::kLocked;
    if (error != LANDAP_ERR_SUCCESS)
        return credential_check::kRefused;
    if (reply.header.bodyLength.get() != sizeof(LANDAPResultWord))
        return credential_check::kNoReply;
    return BodyOf<LANDAPResultWord>(reply).value.get() != 0 ? credential_check::kAccepted
                                                            : credential_check::kRefused;
}

// ---- Maintenance ----

int CLANDAPObj::CommitSettings(unsigned short seq)
{
    return RunActionCommand(LANDAP_CMD_COMMIT, seq);
}

int CLANDAPObj::ResetCamera(unsigned short seq)
{
    return RunActionCommand(LANDAP_CMD_RESET, seq);
}

int CLANDAPObj::FactoryResetCamera(unsigned short seq)
{
    return RunActionCommand(LANDAP_CMD_FACTORY_RESET, seq);
}

// ---- Advanced network settings and DDNS providers ----

int CLANDAPObj::DoGetCameraAdvNetwork(_LANDAP_Get_AdvNetwork_Pack* pack, unsigned short seq)
{
    if (RunGetCommand(LANDAP_CMD_GET_ADV_NETWORK, seq, pack, sizeof *pack, BodyLength::Exact) !=
        get_rule::kDone)
        return get_rule::kNoReply;
    if (pack->providerListLength == 0)
        return get_rule::kDone;

    char text[sizeof pack->providerList + 1] = {};
    // The length byte may say up to 255; the field holds 200.
    size_t length = strnlen(pack->providerList,
                            std::min<size_t>(pack->providerListLength, sizeof pack->providerList));
    std::memcpy(text, pack->providerList, length);
    UpdateDDNSProviders(text);
    return get_rule::kDone;
}

int CLANDAPObj::GetCameraAdvNetwork(_LANDAPAdvNetworkSettings* settings, unsigned short seq)
{
    _LANDAP_Get_AdvNetwork_Pack pack = {};
    int result = DoGetCameraAdvNetwork(&pack, seq);
    if (result == get_rule::kDone)
        *settings = pack.settings;
    return result;
}

int CLANDAPObj::GetDDNSProviderList(unsigned short seq)
{
    _LANDAP_Get_AdvNetwork_Pack pack = {};
    return DoGetCameraAdvNetwork(&pack, seq);
}

int CLANDAPObj::SetCameraAdvNetwork(_LANDAPAdvNetworkSettings* settings, unsigned short seq)
{
    return RunActionCommand(LANDAP_CMD_SET_ADV_NETWORK, seq, settings, sizeof *settings);
}

int CLANDAPObj::NeedUpdateDDNSList()
{
    uint32_t now = static_cast<uint32_t>(time(nullptr));
    // Unsigned, so a clock that went back also forces a fetch.
    return lastDDNSUpdate == 0 || now - lastDDNSUpdate > kDDNSListLifetime ? 1 : 0;
}

void CLANDAPObj::UpdateDDNSProviders(char* text)
{
    CleanUpDDNSProviders();
    if (text[0] != '\0') {
        const char* piece = text;
        for (;;) {
            const char* end = std::strchr(piece, ';');
            size_t length = end ? static_cast<size_t>(end - piece) : std::strlen(piece);
            _stDDNSName* entry = new _stDDNSName();
            std::memcpy(entry->name, piece, std::min(length, sizeof entry->name - 1));
            ddnsProviders.push_back(entry);
            if (!end)
                break;
            piece = end + 1;
        }
    }
    lastDDNSUpdate = static_cast<uint32_t>(time(nullptr));
}

void CLANDAPObj::CleanUpDDNSProviders()
{
    for (_stDDNSName* entry : ddnsProviders)
        delete entry;
    ddnsProviders.clear();
}

int CLANDAPObj::GetDDNSProvidersCount()
{
    return static_cast<int>(ddnsProviders.size());
}

int CLANDAPObj::GetDDNSProvider(int index, char* name)
{
    if (static_cast<unsigned>(index) >= ddnsProviders.size())
        return -1;
    const char* text = ddnsProviders[static_cast<unsigned>(index)]->name;
    size_t length = strnlen(text, sizeof(_stDDNSName) - 1);
    std::memcpy(name, text, length);
    name[length] = '\0';
    return static_cast<int>(length);
}

// ---- Date and time ----

int CLANDAPObj::GetCameraDatetime(_LANDAPDatetime* datetime, unsigned short seq)
{
    return RunGetCommand(LANDAP_CMD_GET_DATETIME, seq, datetime, sizeof *datetime);
}

int CLANDAPObj::SetCameraDatetime(_LANDAPDatetime* datetime, unsigned short seq)
{
    _LANDAPDatetime data = *datetime;
    std::memset(data.reserved, 0, sizeof data.reserved);
    return RunActionCommand(LANDAP_CMD_SET_DATETIME, seq, &data, sizeof data);
}

// ---- Wireless settings and capability ----

int CLANDAPObj::DoGetCameraWireless(_LANDAP_Get_Wireless_Pack* pack, unsigned short seq)
{
    return RunGetCommand(LANDAP_CMD_GET_WIRELESS, seq, pack, sizeof *pack, BodyLength::Exact);
}

int CLANDAPObj::GetCameraWireless(_LANDAPWirelessSettings* settings, unsigned short seq)
{
    if (!settings)
        return get_rule::kNoReply;
    _LANDAP_Get_Wireless_Pack pack = {};
    int result = DoGetCameraWireless(&pack, seq);
    if (result == get_rule::kDone)
        *settings = pack.settings;
    return result;
}

int CLANDAPObj::GetCameraWirelessCap(_LANDAPWirelessCapability* cap, unsigned short seq)
{
    if (!cap)
        return get_rule::kNoReply;
    _LANDAP_Get_Wireless_Pack pack = {};
    int result = DoGetCameraWireless(&pack, seq);
    if (result == get_rule::kDone)
        *cap = pack.capability;
    return result;
}

int CLANDAPObj::SetCameraWireless(_LANDAPWirelessSettings* settings, unsigned short seq)
{
    return RunActionCommand(LANDAP_CMD_SET_WIRELESS, seq, settings, sizeof *settings);
}

int CLANDAPObj::GetCameraSimpleWireless(_LANDAPSimpleWireless* simple, unsigned short seq)
{
    return RunGetCommand(LANDAP_CMD_GET_SIMPLE_WIRELESS, seq, simple, sizeof *simple);
}

int CLANDAPObj::SetCameraSimpleWireless(_LANDAPSimpleWireless* simple, unsigned short seq)
{
    return RunActionCommand(LANDAP_CMD_SET_SIMPLE_WIRELESS, seq, simple, sizeof *simple);
}

// ---- Site survey and association status ----

int CLANDAPObj::InitWirelessSiteSurvey(unsigned short seq)
{
    return RunActionCommand(LANDAP_CMD_INIT_SITE_SURVEY, seq);
}

int CLANDAPObj::TakeSurveyDatagram(const unsigned char* datagram, int received,
                                   unsigned short seq,
                                   std::vector<_LANDAPWirelessStation>& stations, bool& more)
{
    if (received < static_cast<int>(LANDAP_HEADER_SIZE))
        return 0;
    const LANDAPHeader& header = *reinterpret_cast<const LANDAPHeader*>(datagram);
    if (header.errorCode.get() != LANDAP_ERR_SUCCESS || !IsAnswerTo(header, seq))
        return 0;
    // The station count and the marker come from bodyLength: a body too
    // short for the trailer, or longer than what arrived, cannot be read.
    unsigned bodyLength = header.bodyLength.get();
    unsigned length = LANDAP_HEADER_SIZE + bodyLength;
    if (bodyLength < LANDAP_SURVEY_TRAILER_SIZE || length > static_cast<unsigned>(received))
        return 0;

    const unsigned char* body = datagram + LANDAP_HEADER_SIZE;
    unsigned n = (bodyLength - LANDAP_SURVEY_TRAILER_SIZE) / sizeof(_LANDAPWirelessStation);
    for (unsigned i = 0; i < n; ++i) {
        _LANDAPWirelessStation station;
        std::memcpy(&station, body + i * sizeof station, sizeof station);
        stations.push_back(station);
    }
    more = le::load16(body + bodyLength - LANDAP_SURVEY_MARKER_SIZE) == LANDAP_SURVEY_MORE_FOLLOWS;
    return static_cast<int>(length);
}

int CLANDAPObj::GetWirelessSiteSurInfo(_LANDAPWirelessStation* list, int& count,
                                       unsigned short seq)
{
    if (!list)
        return list_read::kNoReply;
    _LANDAPPacket& packet = BuildRequest(LANDAP_CMD_SITE_SURVEY, seq);
    const LANDAPCommandInfo& command = LANDAPCommandOf(LANDAP_CMD_SITE_SURVEY);

    // The camera may spread its stations over several datagrams; they are
    // collected here, in arrival order, until one says it is the last.
    std::vector<_LANDAPWirelessStation> stations;
    CameraExchange exchange(nullptr, foundOnInterface, command.baseWaitMs, kSurveySends);
    std::vector<unsigned char> gathered(LANDAP_SURVEY_REPLY_SIZE);
    int received = 0;
    do {
        exchange.Send(packet.bytes(), packet.datagramLength(), command.port);
        received = exchange.Receive(gathered.data(), LANDAP_SURVEY_REPLY_SIZE);
    } while (received <= 0 && exchange.Retry());

    bool failed = received <= 0;
    bool more = true;
    // The network may deliver a datagram twice: a copy of one already taken
    // adds no stations.
    std::vector<TakenDatagram> taken;
    while (!failed && more) {
        // Datagrams that arrive close together are gathered by one receive;
        // each is read in turn, so none of their stations is dropped.
        for (int offset = 0; more && offset < received;) {
            const unsigned char* datagram = gathered.data() + offset;
            size_t before = stations.size();
            int used = TakeSurveyDatagram(datagram, received - offset, seq, stations, more);
            if (used == 0) {
                failed = true;
                break;
            }
            TakenDatagram copy{std::vector<unsigned char>(datagram, datagram + used)};
            if (std::find(taken.begin(), taken.end(), copy) != taken.end())
                stations.resize(before);
            else
                taken.push_back(std::move(copy));
            offset += used;
        }
        if (!failed && more) {
            received = exchange.Receive(gathered.data(), LANDAP_SURVEY_REPLY_SIZE);
            failed = received <= 0;
        }
    }
    if (failed)
        return list_read::kNoReply;

    int found = static_cast<int>(stations.size());
    if (count < found) {
        count = found;
        return list_read::kTooSmall;
    }
    count = found;
    if (found > 0)
        std::memcpy(list, stations.data(), stations.size() * sizeof(_LANDAPWirelessStation));
    return list_read::kCopied;
}

int CLANDAPObj::GetWirelessAssociatedStatus(_tLANDAP_Wireless_AssociatedStatus* status,
                                            unsigned short seq)
{
    return RunGetCommand(LANDAP_CMD_ASSOCIATED_STATUS, seq, status, sizeof *status);
}

// ---- Network status and the Tilvo service ----

int CLANDAPObj::QueryNetworkStatus(_LANDAPNetworkStatus* status, unsigned short seq)
{
    return RunGetCommand(LANDAP_CMD_NETWORK_STATUS, seq, status, sizeof *status);
}

int CLANDAPObj::QueryTilvoURL(_TILVOURL* url, unsigned short seq)
{
    return RunGetCommand(LANDAP_CMD_TILVO_URL, seq, url, sizeof *url);
}

int CLANDAPObj::RunTilvoStateQuery(uint16_t command, unsigned short seq, void* body, unsigned size)
{
    BuildRequest(command, seq);
    int count = Exchange(kTilvoStateReplySize);
    if (count < 0)
        return state_query::kFailed;  // nothing could be sent or received: not silence
    if (count == 0)
        return state_query::kNothingReceived;
    std::memcpy(body, Packet().body, size);
    return ApplyGetRule(count, seq) == get_rule::kDone ? state_query::kRead : state_query::kFailed;
}

int CLANDAPObj::GetTilvoEnabled(_TILVOEnable* enable, unsigned short seq)
{
    return RunTilvoStateQuery(LANDAP_CMD_TILVO_ENABLED, seq, enable, sizeof *enable);
}

int CLANDAPObj::TilvoQueryProcState(_TILVOProcStatus* state, unsigned short seq)
{
    return RunTilvoStateQuery(LANDAP_CMD_TILVO_PROC_STATE, seq, state, sizeof *state);
}

int CLANDAPObj::EnableTilvo(_TILVOEnable* enable, unsigned short seq)
{
    _TILVOEnable data = {};
    data.enableFlag = enable->enableFlag;  // the rest goes out as zeros
    return RunActionCommand(LANDAP_CMD_TILVO_ENABLE, seq, &data, sizeof data);
}
