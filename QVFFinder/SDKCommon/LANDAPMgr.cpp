// The LANDAP manager: the discovery search, its reply handler, and the
// forwards of every camera command by index.
#include "LANDAPMgr.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "BCModule.h"
#include "Diagnostics.h"

CLANDAPMgr::CLANDAPMgr() {}

// The base destructor empties the list as well, but it runs only after this class's own members
// have been destroyed, which is too late for cameras that still refer to one of them.
CLANDAPMgr::~CLANDAPMgr()
{
    // The cameras go before the packet buffer they share.
    Reset();
}

// The cast is unchecked and rests on DoFoundCamera creating a CLANDAPObj for each camera it lists.
// An index outside the list gives null, which the cast leaves null, so callers test the result.
CLANDAPObj* CLANDAPMgr::GetLANDAPObj(int index)
{
    // Every camera this manager lists is a LANDAP camera.
    return static_cast<CLANDAPObj*>(GetCameraObj(index));
}

namespace {

// Milliseconds on a clock that setting the host's time does not move, so a search deadline can
// neither jump nor stretch.
unsigned long long MonotonicMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // For example, 12 s and 345678901 ns give 12000 + 345 = 12345; the fraction of a millisecond
    // is dropped.
    return static_cast<unsigned long long>(ts.tv_sec) * 1000ULL + ts.tv_nsec / 1000000;
}

}  // namespace

// Runs one round: a fresh socket, one request passed out by `send`, then the receive that hands
// datagrams to FoundCamera. `send` returns false when nothing went out, and the round then ends at
// once instead of waiting for answers.
template <class Send>
CLANDAPMgr::DiscoveryRound CLANDAPMgr::Discover(unsigned int bindAddress, int bufferBytes,
                                                unsigned long timeoutMs,
                                                unsigned long long longestMs, Send send)
{
    LANDAPHeader request;
    // The number is used here without being taken, because DoFoundCamera compares each reply with
    // nextSequence while Receive runs. Moving the counter on before the receive ends would make it
    // refuse every answer.
    BuildRequestHeader(&request, nextSequence, LANDAP_CMD_DEVICE_INFO, g_NULLMac, 0, 0, 0);

    CBCModule module;
    module.Create(&bindAddress, 0, 0);  // a failed bind leaves a receive that returns -1
    module.SpreadReceiveBuffer(bufferBytes, kBroadcastKeyAt);
    // Each new camera restarts the idle limit, so a host that made up new
    // cameras without end could hold the search; this bounds it.
    module.SetLongestReceive(longestMs);
    // The recorded interface reaches DoFoundCamera as `arrival`. It decides there whether an
    // answer came over loopback, and it is kept with the camera as the way back to it.
    module.RecordArrivalInterface();
    DiscoveryRound round;
    int received = 0;
    if (send(module, request)) {
        // Announces the round before the wait, with the cameras listed so far: none in a first
        // round, those of the earlier rounds in a repeat.
        TellProgress();
        received =
            module.Receive(timeoutMs, nullptr, 0, nullptr, &CLANDAPMgr::FoundCamera, this);
    }
    // A failed receive counts as no answer: -1 gives answered 0 and taken 0, and is never
    // converted to a huge unsigned count.
    round.answered = received > 0 ? 1 : 0;
    round.taken = received > 0 ? static_cast<unsigned long long>(received) : 0;
    round.lost = module.LostDatagrams();
    // Overwritten in each round, so after a search it holds the loss of the last round and not a
    // sum over all of them.
    lostAnswers = round.lost;
    module.Destroy();
    // Moves on even when nothing was sent. A late answer to this round then carries an old number
    // and is refused in the next one. The counter has 16 bits, so 65535 is followed by 0.
    ++nextSequence;
    return round;
}

// One round with no repeat after lost answers, unlike RefreshAdapters. The camera list is not
// emptied here; CLANCamMgr::Refresh does that before it calls.
int CLANDAPMgr::SearchCamByIntf(char* localAddrText, int textLen, unsigned long timeoutMs)
{
    if (!localAddrText || textLen <= 0)
        return 0;
    // The request is not steered to particular adapters, so each one reads NotSearched. This also
    // clears what an earlier RefreshAdapters recorded.
    adapterUse.assign(static_cast<size_t>(adapterEnumerator.GetAdapterNum()),
                      AdapterUse::NotSearched);
    request = 1;
    // Switches off the check in DoFoundCamera that passes over answers from this host.
    onlyOtherHosts = false;
    DiscoveryRound round = Discover(inet_addr(localAddrText), firstReceiveBuffer, timeoutMs,
                                    kLongestSearchMs,
                                    [](CBCModule& module, LANDAPHeader& request) {
                                        module.Send(reinterpret_cast<unsigned char*>(&request),
                                                    LANDAP_HEADER_SIZE, nullptr, LANDAP_PORT, 0);
                                        return true;
                                    });
    if (round.lost != 0)
        Diagnose("Search lost %llu answers: the receive buffers were full; some cameras may be "
                 "missing\n",
                 round.lost);
    return round.answered;
}

// Searches out of chosen adapters and asks again with a larger receive buffer while answers are
// lost. The list is emptied once, before the first round, so repeats only add cameras that were
// missed and the callback runs once for each camera. Returns 1 when any round received a counted
// answer, even if no camera was listed.
int CLANDAPMgr::RefreshAdapters(unsigned long timeoutMs, const std::vector<std::string>& onlyAdapters,
                                FoundCameraCallback callback, void* userData)
{
    adapterEnumerator.Refresh();
    Reset();
    foundCallback = callback;
    callbackData = userData;
    // One deadline for all rounds together; repeats do not extend it.
    const unsigned long long end = MonotonicMs() + kLongestSearchMs;
    onlyOtherHosts = true;
    int bufferBytes = firstReceiveBuffer;
    int answered = 0;
    // The round number is a member because TellProgress reports it too.
    for (request = 1;; ++request) {
        const unsigned long long now = MonotonicMs();
        // Each round gets only the time left: with the end at 60000 and now at 45000, that is
        // 15000 ms. Past the end the unsigned subtraction would wrap to an enormous limit, so 1 is
        // passed instead.
        DiscoveryRound round =
            Discover(0, bufferBytes, timeoutMs, end > now ? end - now : 1,
                     [&](CBCModule& module, LANDAPHeader& header) {
                         // The first round picks the adapters and records how each was used;
                         // SendAgain relies on that record.
                         return request == 1 ? SendOutOfAdapters(module, header, onlyAdapters)
                                             : SendAgain(module, header);
                     });
        // Or-ed, so a repeat that brings nothing does not undo an earlier round's answer.
        answered |= round.answered;
        if (round.lost == 0)
            break;
        // Asking again only makes sense with a whole idle limit left.
        if (request > kMostRequestsAgain || MonotonicMs() + timeoutMs >= end) {
            Diagnose("Search lost %llu answers: the receive buffers were full; some cameras may "
                     "be missing\n",
                     round.lost);
            break;
        }
        Diagnose("Search lost %llu answers: the receive buffers were full; asking again\n",
                 round.lost);
        bufferBytes = GrownBuffer(bufferBytes, round);
    }
    return answered;
}

// With 100 answers taken and 50 lost, the room wanted is 2 * 150 = 300 times kBufferPerAnswer, or
// double the present buffer if that is more.
int CLANDAPMgr::GrownBuffer(int bufferBytes, const DiscoveryRound& round) const
{
    // Room for every answer the round brought, twice over, as all of them
    // come again; at least twice what was there.
    const unsigned long long answers = round.taken + round.lost;
    // Worked out in 64 bits, since doubling a large int buffer size could overflow.
    unsigned long long wanted = std::max<unsigned long long>(
        2ULL * static_cast<unsigned long long>(bufferBytes), 2 * answers * kBufferPerAnswer);
    // The cap is mostReceiveBuffer, or the present size where that is already larger, so a buffer
    // never shrinks between rounds. The cap is itself an int, so the cast back loses nothing.
    return static_cast<int>(std::min<unsigned long long>(
        wanted, static_cast<unsigned long long>(std::max(mostReceiveBuffer, bufferBytes))));
}

// A null handler turns the reports off. `userData` is handed back with each report and is not
// owned here.
void CLANDAPMgr::SetSearchProgress(SearchProgress handler, void* userData)
{
    progress = handler;
    progressData = userData;
}

// RefreshAdapters reads the first size when it starts and the limit each time it grows the buffer,
// so a new first size takes effect with the next search.
void CLANDAPMgr::SetDiscoveryReceiveBuffer(int firstBytes, int mostBytes)
{
    firstReceiveBuffer = firstBytes;
    mostReceiveBuffer = mostBytes;
}

// Called at the start of a round and after each new camera. The second call comes from inside the
// receive handler, which does not go on until the progress handler returns.
void CLANDAPMgr::TellProgress()
{
    if (progress)
        progress(GetCameraNum(), request, progressData);
}

namespace {

// Why an adapter cannot be searched; Searched when it can.
CLANDAPMgr::AdapterUse Usability(const ADAPTER_INFO& adapter)
{
    using Use = CLANDAPMgr::AdapterUse;
    // The order of the tests picks the reason given: an adapter that is down and has no address is
    // reported as not up.
    if (!(adapter.flags & IFF_UP))
        return Use::NotUp;
    if (!(adapter.flags & IFF_RUNNING))
        return Use::NoCarrier;
    // The loopback adapter keeps no address of its own here; the system
    // sends from 127.0.0.1.
    if (!adapter.localIP[0] && !(adapter.flags & IFF_LOOPBACK))
        return Use::NoAddress;
    // Means only that a request may be tried; SendOutOfAdapters turns it into SendFailed when the
    // send fails.
    return Use::Searched;
}

const char* Reason(CLANDAPMgr::AdapterUse use)
{
    switch (use) {
    case CLANDAPMgr::AdapterUse::NotUp:
        return "not up";
    case CLANDAPMgr::AdapterUse::NoCarrier:
        return "no carrier";
    case CLANDAPMgr::AdapterUse::NoAddress:
        return "no IPv4 address";
    // In practice SendFailed: the caller asks for a reason only when the use is not Searched, and
    // never for an adapter it did not select.
    default:
        return "the request could not be sent";
    }
}

}  // namespace

// With no names given it selects every adapter except loopback, otherwise just those whose name
// matches exactly. One that is unusable or fails to send is noted and the rest are still tried.
// The result is false when no request left at all, for instance when no name matched.
bool CLANDAPMgr::SendOutOfAdapters(CBCModule& module, LANDAPHeader& request,
                                   const std::vector<std::string>& onlyAdapters)
{
    const int count = adapterEnumerator.GetAdapterNum();
    // Entries stand at the enumerator's own positions. SendAgain and UseOfAdapter index by them,
    // so the enumerator must not be refreshed between rounds.
    adapterUse.assign(static_cast<size_t>(count), AdapterUse::NotSearched);
    // Cleared for each search, or an earlier search of loopback would let this one accept answers
    // from the host itself.
    loopbackSearched = 0;
    bool sent = false;
    for (int i = 0; i < count; ++i) {
        const ADAPTER_INFO& adapter = *adapterEnumerator.Adapter(i);
        const bool named = std::find(onlyAdapters.begin(), onlyAdapters.end(), adapter.name) !=
                           onlyAdapters.end();
        // The loopback adapter reaches this host alone: searched only by name.
        if (!(named || (onlyAdapters.empty() && !(adapter.flags & IFF_LOOPBACK))))
            continue;
        AdapterUse use = Usability(adapter);
        if ((adapter.flags & IFF_LOOPBACK) && use == AdapterUse::Searched)
            loopbackSearched = adapter.ifIndex;
        if (use == AdapterUse::Searched) {
            // One request, one sequence number, out of each adapter in turn.
            module.SetSendInterface(adapter.ifIndex);
            if (module.Send(reinterpret_cast<unsigned char*>(&request), LANDAP_HEADER_SIZE,
                            nullptr, LANDAP_PORT, 0) < 0)
                use = AdapterUse::SendFailed;
        }
        if (use != AdapterUse::Searched)
            Diagnose("Adapter %s skipped: %s\n", adapter.name, Reason(use));
        adapterUse[static_cast<size_t>(i)] = use;
        sent = sent || use == AdapterUse::Searched;
    }
    module.SetSendInterface(0);
    return sent;
}

// Repeats the request on the adapters the first round managed to send from. A failure here leaves
// adapterUse alone, so the record still describes the first round.
bool CLANDAPMgr::SendAgain(CBCModule& module, LANDAPHeader& request)
{
    bool sent = false;
    for (size_t i = 0; i < adapterUse.size(); ++i) {
        if (adapterUse[i] != AdapterUse::Searched)
            continue;
        module.SetSendInterface(adapterEnumerator.Adapter(static_cast<int>(i))->ifIndex);
        // The send stands before `|| sent` on purpose: the other way round, the first success
        // would short-circuit the sends on all remaining adapters.
        sent = module.Send(reinterpret_cast<unsigned char*>(&request), LANDAP_HEADER_SIZE,
                           nullptr, LANDAP_PORT, 0) >= 0 || sent;
    }
    module.SetSendInterface(0);
    return sent;
}

// Before the first search the record is empty, so any index reads NotSearched, as does one out of
// range.
CLANDAPMgr::AdapterUse CLANDAPMgr::UseOfAdapter(int adapter) const
{
    if (adapter < 0 || static_cast<size_t>(adapter) >= adapterUse.size())
        return AdapterUse::NotSearched;
    return adapterUse[static_cast<size_t>(adapter)];
}

// The plain function the receive calls; `userData` is the manager that Discover passed in. The
// result is a set of flags: whether the datagram counts, and whether the idle limit starts again.
int CLANDAPMgr::FoundCamera(void* userData, unsigned char* data, unsigned long length,
                            sockaddr_in* sender, uint32_t* localAddress, unsigned arrival)
{
    return static_cast<CLANDAPMgr*>(userData)->DoFoundCamera(data, length, sender, localAddress,
                                                              arrival);
}

int CLANDAPMgr::DoFoundCamera(unsigned char* data, unsigned long length, sockaddr_in* sender,
                              uint32_t* localAddress, unsigned arrival)
{
    // Every datagram from another host counts for the search's result, but
    // only a camera not listed before restarts its idle limit: a stream of
    // malformed or repeated replies cannot keep the search running.
    // The sender's text only for a line about it: a good reply needs none.
    auto from = [sender] { return inet_ntoa(sender->sin_addr); };
    // Any user of the host may listen on the port and answer the search:
    // only a search of the loopback adapter, by name, asks this host itself.
    if (onlyOtherHosts && IsFromThisHost(*sender, arrival)) {
        // Returning 0 leaves the datagram uncounted, so answers from this host alone do not make a
        // search successful.
        if (loopbackSearched == 0) {
            Diagnose("Answer from %s passed over: it came from this host, not a camera on the "
                     "network\n",
                     from());
            return 0;
        }
        // Credits the answer to loopback whatever interface was reported, so the camera is
        // recorded as found on the adapter that was searched.
        arrival = loopbackSearched;
    }
    // Must come before the header is read and before the subtraction below, which would wrap for a
    // shorter datagram.
    if (length < LANDAP_HEADER_SIZE) {
        Diagnose("Unknown packet received from addr: %s\n", from());
        return kDatagramCounted;
    }
    LANDAPHeader* reply = reinterpret_cast<LANDAPHeader*>(data);
    unsigned bodyLength = reply->bodyLength.get();
    unsigned received = static_cast<unsigned>(length - LANDAP_HEADER_SIZE);
    // The lengths must match exactly: a header announcing 96 bytes with 100 behind it is refused,
    // just as one with 90 is.
    if (bodyLength != received) {
        Diagnose("Immature packet received from addr: %s, expect body: %u, only: %u\n", from(),
                 bodyLength, received);
        return kDatagramCounted;
    }
    // The sequence test ties an answer to the round now running; one from an earlier round fails
    // it.
    if (reply->magic.get() != LANDAP_REPLY_MAGIC ||
        reply->command.get() != LANDAP_CMD_DEVICE_INFO ||
        reply->protoVersion.get() != LANDAP_PROTO_VERSION ||
        reply->sequence.get() != nextSequence || reply->errorCode.get() != LANDAP_ERR_SUCCESS) {
        Diagnose("Bad packet received from addr: %s, Error code: %u\n", from(),
                 static_cast<unsigned>(reply->errorCode.get()));
        return kDatagramCounted;
    }

    MAC_ADDR mac = reply->targetMAC;
    // Usual in a repeated round, where cameras already listed answer once more, and on hosts with
    // two adapters on one network.
    if (IsListed(mac)) {
        // The camera answered before; its first answer stands.
        NoteAnswerAgain(mac, *sender, arrival);
        return kDatagramCounted;
    }

    // Owned here until ListCamera takes it, hence the delete when the body is refused. From then
    // on Reset deletes it.
    CLANDAPObj* camera = new CLANDAPObj();
    unsigned int intf = *localAddress;
    if (!camera->AssignInitData(data + LANDAP_HEADER_SIZE, bodyLength, &mac, &intf)) {
        delete camera;
        return kDatagramCounted;
    }
    camera->SetFoundOnInterface(arrival);
    camera->SetFoundFrom(sender->sin_addr.s_addr);
    camera->SharePacketBuffer(sharedPackets);
    // Listed before either handler is told, so the count that TellProgress reports includes this
    // camera.
    ListCamera(camera, mac);
    if (foundCallback)
        foundCallback(callbackData, data + LANDAP_HEADER_SIZE, bodyLength);
    TellProgress();
    return kDatagramCounted | kDatagramRestartsIdleLimit;
}

// Goes by the arrival interface first, then by the sender's address. When the interface is unknown
// (0) or not in the enumerator's list, the address alone decides.
bool CLANDAPMgr::IsFromThisHost(const sockaddr_in& sender, unsigned arrival)
{
    const int arrivedOn = arrival != 0 ? adapterEnumerator.FindAdapterInterface(arrival) : -1;
    if (arrivedOn >= 0 && (adapterEnumerator.Adapter(arrivedOn)->flags & IFF_LOOPBACK))
        return true;
    unsigned int address = sender.sin_addr.s_addr;
    return (ntohl(address) >> 24) == 127 ||
           (address != 0 && adapterEnumerator.FindAdapterIP(&address) >= 0);
}

// Only writes a diagnostic line; the camera keeps the interface it was listed with. Nothing is
// written if either interface is unknown or both are the same. A camera listed on 2 and heard on 3
// is told once, and a later answer on 4 stays silent.
void CLANDAPMgr::NoteAnswerAgain(const MAC_ADDR& mac, const sockaddr_in& sender, unsigned arrival)
{
    MAC_ADDR key = mac;
    CLANCamObject* camera = FindCamByMAC(&key);
    if (!camera || arrival == 0 || camera->FoundOnInterface() == 0 ||
        arrival == camera->FoundOnInterface() || camera->AlsoHeardOnInterface() != 0)
        return;
    camera->SetAlsoHeardOnInterface(arrival);
    // Two buffers, because inet_ntoa reuses a single one and both addresses appear in the same
    // line.
    char first[INET_ADDRSTRLEN] = "";
    char again[INET_ADDRSTRLEN] = "";
    in_addr firstAddress = {camera->FoundFrom()};
    inet_ntop(AF_INET, &firstAddress, first, sizeof first);
    inet_ntop(AF_INET, &sender.sin_addr, again, sizeof again);
    const std::string listedOn = AdapterName(camera->FoundOnInterface());
    Diagnose("Camera %02x:%02x:%02x:%02x:%02x:%02x answered on %s from %s and on %s from %s; "
             "listed on %s\n",
             mac.addr[0], mac.addr[1], mac.addr[2], mac.addr[3], mac.addr[4], mac.addr[5],
             listedOn.c_str(), first, AdapterName(arrival).c_str(), again, listedOn.c_str());
}

// Tries the enumerator's list, then asks the system, which may know an interface the list lacks.
// Failing both, the number itself serves, as in "interface 7".
std::string CLANDAPMgr::AdapterName(unsigned ifIndex) const
{
    const int adapter = adapterEnumerator.FindAdapterInterface(ifIndex);
    if (adapter >= 0)
        return adapterEnumerator.Adapter(adapter)->name;
    char name[IF_NAMESIZE] = "";
    if (if_indextoname(ifIndex, name))
        return name;
    return "interface " + std::to_string(ifIndex);
}

// Reads what the camera object holds and sends nothing. On failure `*result` is left untouched.
int CLANDAPMgr::GetLastCmdResult(int index, _CmdResult* result)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    if (!result || !camera)
        return 0;
    *result = camera->LastResult();
    return 1;
}

// The forwards by index: the argument, then the camera, then the command.

int CLANDAPMgr::GetSupportedCommand(int index, unsigned short* list, int& count)
{
    // Just two outcomes pass through, the list copied and the caller's array too small. Any other
    // result becomes kNoReply.
    int result = ForwardTo(index, &CLANDAPObj::GetSupportedCommand, list, &count);
    return result == list_read::kCopied || result == list_read::kTooSmall ? result
                                                                          : list_read::kNoReply;
}

// The command table marks this and the other changing commands as Action: the camera's result
// words become its last command result, which GetLastCmdResult then hands out.
int CLANDAPMgr::SetCameraSetting(int index, _LANDAP_Basic_Set* set)
{
    return ForwardActionRecordTo(index, set, &CLANDAPObj::SetCameraSetting);
}

int CLANDAPMgr::CommitSettings(int index)
{
    return ForwardActionTo(index, &CLANDAPObj::CommitSettings);
}

int CLANDAPMgr::ResetCamera(int index)
{
    return ForwardActionTo(index, &CLANDAPObj::ResetCamera);
}

int CLANDAPMgr::FactoryResetCamera(int index)
{
    return ForwardActionTo(index, &CLANDAPObj::FactoryResetCamera);
}

int CLANDAPMgr::GetCameraAdvNetwork(int index, _LANDAPAdvNetworkSettings* settings)
{
    return ForwardRecordTo(index, settings, &CLANDAPObj::GetCameraAdvNetwork);
}

int CLANDAPMgr::SetCameraAdvNetwork(int index, _LANDAPAdvNetworkSettings* settings)
{
    return ForwardActionRecordTo(index, settings, &CLANDAPObj::SetCameraAdvNetwork);
}

// True when there is a list to use. The camera is asked only if its list is due for an update, and
// that request takes a sequence number.
bool CLANDAPMgr::RefreshOldDDNSList(CLANDAPObj& camera)
{
    if (!camera.NeedUpdateDDNSList())
        return true;
    // An old list still serves when the camera does not answer; a camera
    // that never did has none.
    return Forward(camera, &CLANDAPObj::GetDDNSProviderList) == 0 || camera.HasReadDDNSList();
}

// `*count` is written only on success; -1 means the camera did not answer and has never given a
// list.
int CLANDAPMgr::GetDDNSProvidersCount(CLANDAPObj& camera, int* count)
{
    if (!RefreshOldDDNSList(camera))
        return -1;
    *count = camera.GetDDNSProvidersCount();
    return 0;
}

int CLANDAPMgr::GetDDNSProvider(CLANDAPObj& camera, int provider, char* name)
{
    // The result is not needed: without a list the look-up below decides the outcome.
    RefreshOldDDNSList(camera);
    // Turns the camera's result into this class's convention: 1 or more becomes 0, and 0 or less
    // becomes -1.
    return camera.GetDDNSProvider(provider, name) >= 1 ? 0 : -1;
}

// A null `count` or an index without a camera gives kNotForwarded before anything is asked.
int CLANDAPMgr::GetDDNSProvidersCount(int index, int* count)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    return count && camera ? GetDDNSProvidersCount(*camera, count) : kNotForwarded;
}

int CLANDAPMgr::GetDDNSProvider(int index, int provider, char* name)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    return camera ? GetDDNSProvider(*camera, provider, name) : kNotForwarded;
}

int CLANDAPMgr::GetCameraDatetime(int index, _LANDAPDatetime* datetime)
{
    return ForwardRecordTo(index, datetime, &CLANDAPObj::GetCameraDatetime);
}

int CLANDAPMgr::SetCameraDatetime(int index, _LANDAPDatetime* datetime)
{
    return ForwardActionRecordTo(index, datetime, &CLANDAPObj::SetCameraDatetime);
}

int CLANDAPMgr::GetCameraWireless(int index, _LANDAPWirelessSettings* settings)
{
    return ForwardRecordTo(index, settings, &CLANDAPObj::GetCameraWireless);
}

int CLANDAPMgr::GetCameraWirelessCap(int index, _LANDAPWirelessCapability* cap)
{
    return ForwardRecordTo(index, cap, &CLANDAPObj::GetCameraWirelessCap);
}

int CLANDAPMgr::SetCameraWireless(int index, _LANDAPWirelessSettings* settings)
{
    return ForwardActionRecordTo(index, settings, &CLANDAPObj::SetCameraWireless);
}

int CLANDAPMgr::GetCameraSimpleWireless(int index, _LANDAPSimpleWireless* simple)
{
    return ForwardRecordTo(index, simple, &CLANDAPObj::GetCameraSimpleWireless);
}

int CLANDAPMgr::SetCameraSimpleWireless(int index, _LANDAPSimpleWireless* simple)
{
    return ForwardActionRecordTo(index, simple, &CLANDAPObj::SetCameraSimpleWireless);
}

int CLANDAPMgr::InitWirelessSiteSurvey(int index)
{
    return ForwardActionTo(index, &CLANDAPObj::InitWirelessSiteSurvey);
}

int CLANDAPMgr::GetWirelessSiteSurInfo(int index, _LANDAPWirelessStation* list, int& count)
{
    // The result goes back unchanged, unlike that of GetSupportedCommand, which folds most
    // outcomes into one.
    return ForwardTo(index, &CLANDAPObj::GetWirelessSiteSurInfo, list, count);
}

int CLANDAPMgr::GetWirelessAssociatedStatus(int index, _tLANDAP_Wireless_AssociatedStatus* status)
{
    return ForwardRecordTo(index, status, &CLANDAPObj::GetWirelessAssociatedStatus);
}

int CLANDAPMgr::QueryNetworkStatus(int index, _LANDAPNetworkStatus* status)
{
    return ForwardRecordTo(index, status, &CLANDAPObj::QueryNetworkStatus);
}

// By the command table, this and the Tilvo commands below go to the service port with a base wait
// of 2000 ms, not to the camera's own port with 1800 ms.
int CLANDAPMgr::QueryTilvoURL(int index, _TILVOURL* url)
{
    return ForwardRecordTo(index, url, &CLANDAPObj::QueryTilvoURL);
}

int CLANDAPMgr::GetTilvoEnabled(int index, _TILVOEnable* enable)
{
    return ForwardRecordTo(index, enable, &CLANDAPObj::GetTilvoEnabled);
}

// This query and GetTilvoEnabled carry no credentials according to the table, while the URL query
// and EnableTilvo do.
int CLANDAPMgr::TilvoQueryProcState(int index, _TILVOProcStatus* state)
{
    return ForwardRecordTo(index, state, &CLANDAPObj::TilvoQueryProcState);
}

int CLANDAPMgr::EnableTilvo(int index, _TILVOEnable* enable)
{
    return ForwardActionRecordTo(index, enable, &CLANDAPObj::EnableTilvo);
}
