/* Camera finder library: finds LANDAP network cameras on the local network
 * and reads and changes their settings. Plain C; usable from C++. A finder
 * handle holds the cameras its last search found, each named by its index
 * in that list; a handle is used by one thread at a time, and each call
 * blocks that thread as long as its "Blocks:" line says.
 *
 * The manual pages are made from this header, one per group of functions:
 *   qvffinder(3)           the library, its result codes and its own lines
 *   qvffinder-search(3)    the finder handle and the search
 *   qvffinder-cameras(3)   the camera list and the credentials it holds
 *   qvffinder-settings(3)  a camera's settings, its maintenance and services
 *   qvffinder-wireless(3)  a camera's wireless settings and site survey
 *   qvffinder-dhcp(3)      the DHCP server and the addresses of a network
 * Each section below names its page. The comment before a declaration
 * describes it; its "Returns:" and "Blocks:" lines say what it gives back
 * and how long it may take. */
#ifndef QVF_LAN_FINDER_LIB_H
#define QVF_LAN_FINDER_LIB_H

#include "QVFFinderTypes.h"

#if defined(__GNUC__)
#define QVF_EXPORT __attribute__((visibility("default")))
#else
#define QVF_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- The finder handle and the search (qvffinder-search(3)) ----
 * A handle holds the cameras its last search found; every search starts
 * the list afresh. A handle is used by one thread at a time. */

/* A new finder with an empty camera list; nothing is sent until a search.
 * Returns: the handle, or null when there is no memory for it.
 * Blocks: no. */
QVF_EXPORT QVFFinderHandle QVFCreateFinder(void);
/* Releases the finder and every camera of its list. Null is ignored.
 * Returns: nothing.
 * Blocks: no. */
QVF_EXPORT void QVFDestroyFinder(QVFFinderHandle finder);
/* Broadcasts one discovery request from the any-address, which the system
 * sends out of the default route's adapter alone, and lists the cameras
 * that answer. flag must be 0. When answers were lost for want of receive
 * buffer, a line says how many (QVFGetSearchLostAnswers); this search does
 * not ask again.
 * Returns: 0 when anything answered; -1 when nothing did, for a flag other
 * than 0 (the list is then left as it was) or a null handle.
 * Blocks: until 3 seconds pass without a new camera; a minute at most. */
QVF_EXPORT int QVFFinderSearch(QVFFinderHandle finder, int flag);
/* Searches every network of the host: one discovery request (one sequence
 * number) out of every adapter that is up with an IPv4 address, the
 * answers of all of them collected as QVFFinderSearch does. A camera heard
 * on two adapters is listed once, on the first, with a line naming both.
 * An adapter that cannot be searched is left out with a line saying why.
 * The loopback adapter is searched only when named; until then an answer
 * from this host's own addresses, which any user of the host can send, is
 * no camera and is passed over with a line.
 * When answers were lost for want of receive buffer, a line says how many
 * and the search asks again (see QVFGetSearchLostAnswers), listing only
 * cameras not listed yet.
 * Returns: 0 when anything answered, -1 otherwise.
 * Blocks: until 3 seconds pass without a new camera, 3 seconds more each
 * time it asks again; a minute at most in all. */
QVF_EXPORT int QVFFinderSearchAdapters(QVFFinderHandle finder);
/* The same out of the one adapter named, such as "eth1" (or "lo", which
 * asks this host itself).
 * Returns: 0 when anything answered; -3 for a null name; -1 when the
 * adapter is not there, cannot be searched or nothing answered.
 * Blocks: as QVFFinderSearchAdapters. */
QVF_EXPORT int QVFFinderSearchAdapter(QVFFinderHandle finder, const char* adapterName);
/* The same out of the `count` adapters named.
 * Returns: 0 when anything answered; -3 when the list, or a name in it, is
 * null, or count is not positive; -1 when none of them could be searched
 * or nothing answered.
 * Blocks: as QVFFinderSearchAdapters. */
QVF_EXPORT int QVFFinderSearchAdapterList(QVFFinderHandle finder, const char* const* adapterNames,
                                          int count);
/* How many answers the last search lost: datagrams the system dropped
 * because the search's receive buffers were full, as the kernel counted
 * them (the copies of a broadcast that the search's other sockets refuse
 * are not among them). The adapter searches ask again after such a loss,
 * with a request of their own and more buffer, until a request loses
 * nothing or 3 more were sent; the count is then what the last request
 * lost, and cameras among those answers may be missing. 0 before a search.
 * Returns: 0 with *lost set; -3 for a null lost; -1 for a null handle.
 * Blocks: no. */
QVF_EXPORT int QVFGetSearchLostAnswers(QVFFinderHandle finder, unsigned int* lost);
/* Hears of the progress of every later search of this finder: progress is
 * called on the searching thread when a discovery request is sent and
 * each time a camera is listed, with the cameras listed so far and the
 * number of the request the search is on (1, then 2 to 4 when an adapter
 * search asks again after lost answers). It must not call the finder. A
 * null progress stops the calls.
 * Returns: 0; -1 for a null handle.
 * Blocks: no. */
typedef void (*QVFSearchProgress)(int camerasListed, int request, void* userData);
QVF_EXPORT int QVFSetSearchProgress(QVFFinderHandle finder, QVFSearchProgress progress,
                                    void* userData);
/* The host's adapters as the last search read them, and how it used each
 * (the searched field of _QVFAdapterInfo): adapter 0 to
 * QVFGetAdapterNum() - 1. An adapter with several IPv4 addresses shows its
 * first, the one the system sends from.
 * Returns: QVFGetAdapterNum the number of adapters (0 before a search and
 * for a null handle); QVFGetAdapterInfo 0 with *info filled, -3 for a null
 * info, -1 for an adapter not listed.
 * Blocks: no. */
QVF_EXPORT int QVFGetAdapterNum(QVFFinderHandle finder);
QVF_EXPORT int QVFGetAdapterInfo(QVFFinderHandle finder, int adapter, _QVFAdapterInfo* info);

/* ---- The camera list (qvffinder-cameras(3)) ----
 * A camera is named by its index in the last search's list, 0 to
 * QVFGetCameraNum() - 1; an index not in the list fails with -1. */

/* The number of cameras the last search found.
 * Returns: the number; 0 for a null handle.
 * Blocks: no. */
QVF_EXPORT int QVFGetCameraNum(QVFFinderHandle finder);
/* Refreshes the camera's information with a directed request, then fills
 * the 376-byte record.
 * Returns: 0; -4 with *size set to 376 when it is smaller or record is
 * null (the camera has been asked all the same); -3 for a null size; -1
 * when the camera did not answer.
 * Blocks: until the camera answers; 20 to 28 s when it never does (two
 * passes of four requests); not at all when the request cannot be sent
 * (the camera's adapter is down or gone: a line says so). */
QVF_EXPORT int QVFGetCameraInfo(QVFFinderHandle finder, int index, _QVFCamSettings* record,
                                uint32_t* size);
/* The same from the information already held, without a request.
 * Returns: 0; -4 with *size set to 376 when it is smaller or record is
 * null; -3 for a null size; -1.
 * Blocks: no. */
QVF_EXPORT int QVFGetCameraInfoL(QVFFinderHandle finder, int index, _QVFCamSettings* record,
                                 uint32_t* size);
/* The camera's hardware address.
 * Returns: 0 with *mac set; -3 for a null mac; -1.
 * Blocks: no. */
QVF_EXPORT int QVFGetCameraMAC(QVFFinderHandle finder, int index, MAC_ADDR* mac);
/* The index of the camera with this hardware address.
 * Returns: the index; -1 when no listed camera has it, for a null mac or a
 * null handle.
 * Blocks: no. */
QVF_EXPORT int QVFFindCameraIdxByMAC(QVFFinderHandle finder, MAC_ADDR* mac);
/* The adapter a listed camera was found on. Requests to the camera, the
 * DHCP probe and the free address all work on that adapter. Of an adapter
 * with several addresses, the record shows the one on the camera's
 * network (its first when none is).
 * Returns: 0 with *info filled; -3 for a null info; -1.
 * Blocks: no. */
QVF_EXPORT int QVFGetCameraAdapter(QVFFinderHandle finder, int index, _QVFAdapterInfo* info);
/* The credentials later requests to this camera carry (null sets empty);
 * each text is held to its first 127 bytes, and a request carries the
 * first 48 of them. They hold until the next search and are never printed.
 * Returns: 0; -1.
 * Blocks: no. */
QVF_EXPORT int QVFSetFinderCamAuth(QVFFinderHandle finder, int index, const char* user,
                                   const char* password);
/* The command codes the camera supports. *count: entries provided on entry;
 * entries copied, or needed, on return. The camera's first answer is kept
 * until the next search.
 * Returns: 0; -4 with *count set to the number needed; -3 for a null codes
 * or count; -1 when the camera did not answer.
 * Blocks: until the camera answers, 2 to 3 s more when its list is short;
 * 16 to 24 s when it never does (six requests). No request once the list
 * is kept. */
QVF_EXPORT int QVFGetLANDAPOptionCmd(QVFFinderHandle finder, int index, unsigned short* codes,
                                     int* count);

/* ---- Basic network settings and credentials (qvffinder-settings(3)) ----
 * Every command is one exchange with the camera: a request, repeated with
 * a longer wait each time it goes unanswered, eight times at most. A
 * camera that answers at once answers in milliseconds; one that never
 * does costs 23 to 36 s. A request the system cannot send (the camera's
 * adapter is down or gone) fails at once with a line naming the adapter
 * and its state. Commands that change a camera end by copying the
 * camera's result words into *result (when not null) and, after a
 * success, waiting the time the camera asked for (at most 5 minutes)
 * unless noWait is non-zero. */

/* Sends name, addresses, web port and DHCP use from a camera information
 * record (bodySize at least 156; size is not examined).
 * Returns: 0; -3 for a null settings; -1 for a record whose header is
 * wrong (nothing sent), no answer or a refusal.
 * Blocks: one exchange, then the camera's wait. */
QVF_EXPORT int QVFSetCameraInfo(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                                uint32_t size, _QVFFinderResult* result, int noWait);
/* Refreshes the camera's details and gives its address settings as text.
 * Returns: 0 with *network filled; -3 for a null network; -1 when the
 * camera did not answer.
 * Blocks: until the camera answers; 20 to 28 s when it never does. */
QVF_EXPORT int QVFGetCameraNetwork(QVFFinderHandle finder, int index, _QVFCamNetwork* network);
/* Gives the camera new credentials (a null user name keeps the current one).
 * Each text may hold at most 48 bytes, as much as its slot in the request
 * carries. The finder keeps using the old ones until QVFSetFinderCamAuth.
 * Returns: 0; -3 for a text longer than 48 bytes (nothing sent); -1 for a
 * null password, no answer or a refusal.
 * Blocks: one exchange, then the camera's wait. */
QVF_EXPORT int QVFChangeAdminPassword(QVFFinderHandle finder, int index, const char* user,
                                      const char* password, _QVFFinderResult* result, int noWait);
/* Asks the camera whether it accepts the credentials the finder holds.
 * Returns: 0 accepted; -2 refused; -8 the camera answered with error code 4
 * (it has locked its check); -1 no answer.
 * Blocks: one exchange. */
QVF_EXPORT int QVFFinderVerifyAuth(QVFFinderHandle finder, int index);

/* ---- Maintenance (qvffinder-settings(3)) ---- */

/* QVFCommitSettings has the camera store the settings it was sent,
 * QVFResetCamera restarts it, QVFFactoryResetCamera takes it back to its
 * factory settings.
 * Returns: 0; -1 no answer or a refusal.
 * Blocks: one exchange, then the camera's wait. */
QVF_EXPORT int QVFCommitSettings(QVFFinderHandle finder, int index, _QVFFinderResult* result,
                                 int noWait);
QVF_EXPORT int QVFResetCamera(QVFFinderHandle finder, int index, _QVFFinderResult* result,
                              int noWait);
QVF_EXPORT int QVFFactoryResetCamera(QVFFinderHandle finder, int index, _QVFFinderResult* result,
                                     int noWait);

/* ---- Advanced network settings and DDNS providers (qvffinder-settings(3)) ---- */

/* Fills a 348-byte _QVFAdvNetwork; the DDNS provider list comes with it.
 * Returns: 0; -4 with *size set to 348 when it is smaller; -3 for a null
 * settings; -1 for a null size or no answer.
 * Blocks: one exchange. */
QVF_EXPORT int QVFGetAdvNetwork(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                                uint32_t* size);
/* Sends the settings of a 348-byte _QVFAdvNetwork (size must be 348); its
 * fieldMask says which of them.
 * Returns: 0; -3 for a null settings; -1 for a record of another size or
 * header (nothing sent), no answer or a refusal.
 * Blocks: one exchange, then the camera's wait. */
QVF_EXPORT int QVFSetAdvNetwork(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                                uint32_t size, _QVFFinderResult* result, int noWait);
/* The number of DDNS provider names; the list is fetched again when it is
 * more than a minute old (an old list still serves if that fails).
 * Returns: 0 with *count set; -3 for a null count; -1 when the camera's
 * list could never be read.
 * Blocks: one exchange when the list is older than a minute, else no. */
QVF_EXPORT int QVFGetDDNSProvidersCount(QVFFinderHandle finder, int index, int* count);
/* Copies provider name number `provider` as strncpy does, at most `length`
 * bytes.
 * Returns: 0; -3 for a null name; -1 for an index past the end or an empty
 * name.
 * Blocks: one exchange when the list is older than a minute, else no. */
QVF_EXPORT int QVFGetDDNSProviderList(QVFFinderHandle finder, int index, int provider, char* name,
                                      int length);

/* ---- Date and time (qvffinder-settings(3)) ---- */

/* Fills a 104-byte _QVFDatetime with the camera's clock and the settings
 * that travel with it.
 * Returns: 0; -4 with *size set to 104 when it is smaller; -3 for a null
 * settings; -1 for a null size or no answer.
 * Blocks: one exchange. */
QVF_EXPORT int QVFGetCameraDatetime(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                                    uint32_t* size);
/* Sets the camera's clock and those settings from a _QVFDatetime (size is
 * not examined).
 * Returns: 0; -3 for a null settings; -1 for a wrong header (nothing
 * sent), no answer or a refusal.
 * Blocks: one exchange, then the camera's wait. */
QVF_EXPORT int QVFSetCameraDatetime(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                                    uint32_t size, _QVFFinderResult* result, int noWait);

/* ---- Network status and the Tilvo service (qvffinder-settings(3)) ----
 * The Tilvo requests go to port 62977 and wait 200 ms longer per attempt:
 * 25 to 36 s when the camera never answers. */

/* The camera's network status words, with its two addresses as text.
 * Returns: 0 with *status filled; -3 for a null status; -1 no answer.
 * Blocks: one exchange. */
QVF_EXPORT int QVFQueryNetworkStatus(QVFFinderHandle finder, int index,
                                     _QVFCamNetworkStatus* status);
/* The Tilvo URL. *size: capacity on entry; URL length + 1 on return.
 * Returns: 0; -4 with *size set when the URL does not fit; -3 for a null
 * url or size; -1 no answer.
 * Blocks: one Tilvo exchange. */
QVF_EXPORT int QVFQueryTilvoURL(QVFFinderHandle finder, int index, char* url, short* size);
/* Whether Tilvo is switched on: *enabled from 0 to 255.
 * Returns: 0 with *enabled set; -7 no reply; -1 a reply that failed its
 * checks, *enabled left as it was; -3 for a null enabled.
 * Blocks: one Tilvo exchange. */
QVF_EXPORT int QVFGetTilvoEnabled(QVFFinderHandle finder, int index, int* enabled);
/* The three words of the Tilvo service's state.
 * Returns: 0 with the three words set; -7 no reply; -1 a reply that failed
 * its checks, the words left as they were; -3 for a null pointer.
 * Blocks: one Tilvo exchange. */
QVF_EXPORT int QVFTilvoQueryProcState(QVFFinderHandle finder, int index, int* state0, int* state1,
                                      int* state2);
/* Switches Tilvo on or off (the low 8 bits of enable).
 * Returns: 0; -2 for the camera's error code 2; -1 no answer or another
 * refusal.
 * Blocks: one Tilvo exchange, then the camera's wait. */
QVF_EXPORT int QVFEnableTilvo(QVFFinderHandle finder, int index, int enable,
                              _QVFFinderResult* result, int noWait);

/* ---- Wireless settings and capability (qvffinder-wireless(3)) ----
 * Each command is one exchange, as on qvffinder-settings(3): milliseconds
 * from a camera that answers, 23 to 36 s from one that never does; a
 * change ends with the camera's result words and its wait. */

/* Fills a 276-byte _QVFWirelessSettings.
 * Returns: 0; -4 with *size set to 276 when it is smaller; -3 for a null
 * settings; -1 for a null size or no answer.
 * Blocks: one exchange. */
QVF_EXPORT int QVFGetWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                              uint32_t* size);
/* Sends a 276-byte _QVFWirelessSettings (size must be 276).
 * Returns: 0; -3 for a null settings; -1 for a record of another size or
 * header (nothing sent), no answer or a refusal.
 * Blocks: one exchange, then the camera's wait. */
QVF_EXPORT int QVFSetWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                              uint32_t size, _QVFFinderResult* result, int noWait);
/* Fills a 132-byte _QVFSimpleWireless, the short form of the settings.
 * Returns: 0; -4 with *size set to 132 when it is smaller; -3 for a null
 * settings; -1 for a null size or no answer.
 * Blocks: one exchange. */
QVF_EXPORT int QVFGetSimpleWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                                    uint32_t* size);
/* Sends a 132-byte _QVFSimpleWireless (size must be 132).
 * Returns: 0; -3 for a null settings; -1 for a record of another size or
 * header (nothing sent), no answer or a refusal.
 * Blocks: one exchange, then the camera's wait. */
QVF_EXPORT int QVFSetSimpleWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                                    uint32_t size, _QVFFinderResult* result, int noWait);
/* Fills a 24-byte _QVFWirelessCapability.
 * Returns: 0; -6 (not -4) with *size set to 24 when it is smaller; -3 for
 * a null settings; -1 for a null size or no answer.
 * Blocks: one exchange. */
QVF_EXPORT int QVFGetWirelessCapability(QVFFinderHandle finder, int index,
                                        _QVFCamSettings* settings, uint32_t* size);

/* ---- Wireless site survey and association status (qvffinder-wireless(3)) ---- */

/* Has the camera survey the wireless networks; read the stations after the
 * wait it asks for.
 * Returns: 0; -1 no answer or a refusal.
 * Blocks: one exchange, then the camera's wait. */
QVF_EXPORT int QVFInitWirelessSiteSurvey(QVFFinderHandle finder, int index,
                                         _QVFFinderResult* result, int noWait);
/* The stations of the camera's survey, which may come in several
 * datagrams. *count: records provided on entry; stations found on return.
 * Returns: 0; -4 with *count set to the number found when they did not
 * fit; -3 for a null list or count; -1 for a *count of 0 or less (nothing
 * sent), no answer, a datagram that was no answer to this request, or a
 * reply that stopped before its last datagram (*count unchanged).
 * Blocks: 2 to 3 s after the camera's last datagram unless that one is
 * full (20 stations); 16 to 24 s when it never answers (six requests). */
QVF_EXPORT int QVFGetWirelessSiteSurInfo(QVFFinderHandle finder, int index,
                                         _QVFWirelessSiteSurInfo* list, int* count);
/* Fills a 44-byte _QVFWirelessAssociatedStatus: the network the camera is
 * associated with.
 * Returns: 0; -4 with *size set to 44 when it is smaller; -3 for a null
 * status; -1 for a null size or no answer.
 * Blocks: one exchange. */
QVF_EXPORT int QVFGetWirelessAssociatedStatus(QVFFinderHandle finder, int index,
                                              _QVFWirelessAssociatedStatus* status,
                                              uint32_t* size);

/* ---- DHCP server probe, free addresses, who holds one (qvffinder-dhcp(3)) ----
 * All three work on the host adapter the camera was found on and need a
 * search on the handle. For the two that give text, *size holds the
 * capacity on entry and the text length + 1 on return. */

/* Asks the camera's network for a DHCP server and gives the address of the
 * first that answers the request. The probe listens on the DHCP client
 * port 68, which only root (or a program with CAP_NET_BIND_SERVICE) may
 * use: without it, or when it cannot send, it says why.
 * Returns: 0 with the server's address in server; -7 with *size 0 when no
 * server answers; -4 with *size set when the text does not fit (nothing
 * written); -3 for a null server or size; -1 without port 68 or when it
 * cannot send.
 * Blocks: until the first server answers; 4 s when none does (the probe
 * waits 3.5 s of silence, checked each second). */
QVF_EXPORT int QVFDHCPDiscover(QVFFinderHandle finder, int index, char* server, short* size);
/* Suggests an address for the camera on its adapter's network (of an
 * adapter with several addresses, the one on the camera's network; else
 * its first): the first address after that one, round the whole subnet,
 * that is neither the network's nor the broadcast address, nor any
 * address of this host nor its gateway's, nor held by a listed camera,
 * and that no host on the link answers for. The link is asked 256
 * addresses at a time, and an address counts as free only once the
 * system has asked the link for it and given up; one still being asked
 * when the wait runs out is passed over. A link that cannot be asked (the
 * adapter is down, without carrier or gone, or a send fails) is an error
 * with a line saying why, never a free address.
 * Returns: 0 with the address in address; -7 with *size 0 when every
 * address is held, or none was found within 20 s (a line says which); -4
 * with *size set when the text does not fit (nothing written); -3 for a
 * null address or size; -1 when the link could not be asked, and
 * otherwise.
 * Blocks: while it asks the link: about 3 s when a free address is among
 * the first 256 (Linux gives up on an address nobody answers for after 3
 * s with its default settings), at most 5 s for each 256, 20 s in all. */
QVF_EXPORT int QVFGetFreeIP(QVFFinderHandle finder, int index, char* address, short* size);
/* Who holds `address` (dotted text) on the network of the camera's adapter:
 * *holder is QVF_ADDRESS_FREE (the link was asked and nobody answered),
 * QVF_ADDRESS_CAMERA (a listed camera reports it), QVF_ADDRESS_HOST (it is
 * this host's, on any adapter, or a host on the link answers for it) or
 * QVF_ADDRESS_UNKNOWN (the link could not be asked, or had not settled in
 * time; a line says why).
 * Returns: 0 with *holder set; -3 for a null pointer; -1 for a camera not
 * listed or a text that is no IPv4 address.
 * Blocks: while it asks the link: about 3 s for an address nobody answers
 * for, 5 s at most. */
QVF_EXPORT int QVFCheckAddress(QVFFinderHandle finder, int index, const char* address,
                               int* holder);
/* The same for `count` addresses at once, at most QVF_MOST_CHECKED_ADDRESSES
 * (256), into holders[0..count-1]: the link is asked for all of them
 * together, so they cost the wait of one.
 * Returns: 0 with every holder set, none of them QVF_ADDRESS_UNKNOWN; -3
 * when a pointer, or an address in the list, is null, or count is not
 * positive or above 256 (nothing asked); -1 for a camera not listed, a
 * text that is no IPv4 address, or when the link could not be asked about
 * an address (a line says why; its holder is QVF_ADDRESS_UNKNOWN, and no
 * holder may be taken as free).
 * Blocks: while it asks the link: about 3 s when an address is one nobody
 * answers for, 5 s at most. */
QVF_EXPORT int QVFCheckAddresses(QVFFinderHandle finder, int index,
                                 const char* const* addresses, int count, int* holders);

/* ---- The library's own lines, its version, its result texts (qvffinder(3)) ----
 * These functions sit beside the commands and change none of them. */

/* Receives the library's diagnostic lines. By default each is printed on
 * standard output (a few on standard error), as the library has always
 * done. With a handler set, each line goes to handler(line, userData)
 * instead: the exact text without its line end, one call per line, on the
 * thread that made the line. A null handler restores the default. The
 * setting holds for the whole process.
 * Returns: nothing.
 * Blocks: no. */
typedef void (*QVFLogHandler)(const char* line, void* userData);
QVF_EXPORT void QVFSetLogHandler(QVFLogHandler handler, void* userData);

/* The library's version, such as "1.2.0".
 * Returns: static text.
 * Blocks: no. */
QVF_EXPORT const char* QVFGetVersion(void);

/* A short English sentence for a result code of these functions.
 * Returns: static text; "unknown result code" for a code no function
 * returns.
 * Blocks: no. */
QVF_EXPORT const char* QVFResultText(int code);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* QVF_LAN_FINDER_LIB_H */
