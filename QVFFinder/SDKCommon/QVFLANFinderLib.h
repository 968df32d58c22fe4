/* Camera finder library: finds LANDAP network cameras on the local network
 * and reads and changes their settings. Plain C; usable from C++. */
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

/* ---- Finder handle, search and camera list ---- */

/* A new finder with an empty registry; nothing is sent until a search. */
QVF_EXPORT QVFFinderHandle QVFCreateFinder(void);
/* Releases the finder and every camera of its registry. Null is ignored. */
QVF_EXPORT void QVFDestroyFinder(QVFFinderHandle finder);
/* Broadcasts one discovery and collects answers for 3 seconds. flag must be
 * 0. Returns 0 when anything answered, -1 otherwise. */
QVF_EXPORT int QVFFinderSearch(QVFFinderHandle finder, int flag);
/* The number of cameras found by the last search. */
QVF_EXPORT int QVFGetCameraNum(QVFFinderHandle finder);
/* Refreshes the camera's information with a directed request, then fills
 * the 376-byte record. -4 with *size set to 376 when it is too small. */
QVF_EXPORT int QVFGetCameraInfo(QVFFinderHandle finder, int index, _QVFCamSettings* record,
                                uint32_t* size);
/* The same from the information already held, without a request. */
QVF_EXPORT int QVFGetCameraInfoL(QVFFinderHandle finder, int index, _QVFCamSettings* record,
                                 uint32_t* size);
QVF_EXPORT int QVFGetCameraMAC(QVFFinderHandle finder, int index, MAC_ADDR* mac);
/* The index of the camera with this hardware address, or -1. */
QVF_EXPORT int QVFFindCameraIdxByMAC(QVFFinderHandle finder, MAC_ADDR* mac);
/* The credentials later requests to this camera carry (null sets empty).
 * They hold until the next search. */
QVF_EXPORT int QVFSetFinderCamAuth(QVFFinderHandle finder, int index, const char* user,
                                   const char* password);
/* The command codes the camera supports. *count: entries provided on entry;
 * entries copied, or needed (with -4), on return. */
QVF_EXPORT int QVFGetLANDAPOptionCmd(QVFFinderHandle finder, int index, unsigned short* codes,
                                     int* count);
/* ---- Basic network settings and credentials ----
 * Commands that change a camera end by copying the camera's result words
 * into *result (when not null) and, after a success, waiting the time the
 * camera asked for unless noWait is non-zero. */

/* Sends name, addresses, web port and DHCP use from a camera information
 * record (bodySize at least 156; size is not examined). */
QVF_EXPORT int QVFSetCameraInfo(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                                uint32_t size, _QVFFinderResult* result, int noWait);
/* Refreshes the camera's details and gives its address settings as text. */
QVF_EXPORT int QVFGetCameraNetwork(QVFFinderHandle finder, int index, _QVFCamNetwork* network);
/* Gives the camera new credentials (a null user name keeps the current one).
 * Each text may hold at most 48 bytes, as much as its slot in the request
 * carries: a longer one is refused with -3 and nothing is sent. The finder
 * keeps using the old ones until QVFSetFinderCamAuth. */
QVF_EXPORT int QVFChangeAdminPassword(QVFFinderHandle finder, int index, const char* user,
                                      const char* password, _QVFFinderResult* result, int noWait);
/* 0 accepted, -2 refused, -8 the camera answered with error code 4, -1 no answer. */
QVF_EXPORT int QVFFinderVerifyAuth(QVFFinderHandle finder, int index);

/* ---- Maintenance ---- */

QVF_EXPORT int QVFCommitSettings(QVFFinderHandle finder, int index, _QVFFinderResult* result,
                                 int noWait);
QVF_EXPORT int QVFResetCamera(QVFFinderHandle finder, int index, _QVFFinderResult* result,
                              int noWait);
QVF_EXPORT int QVFFactoryResetCamera(QVFFinderHandle finder, int index, _QVFFinderResult* result,
                                     int noWait);
/* ---- Advanced network settings and DDNS providers ---- */

QVF_EXPORT int QVFGetAdvNetwork(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                                uint32_t* size);
/* size must be 348. */
QVF_EXPORT int QVFSetAdvNetwork(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                                uint32_t size, _QVFFinderResult* result, int noWait);
/* The number of DDNS provider names; the list is fetched again when it is
 * more than a minute old (an old list still serves if that fails). -1 when
 * the camera's list could never be read. */
QVF_EXPORT int QVFGetDDNSProvidersCount(QVFFinderHandle finder, int index, int* count);
/* Copies provider name number `provider` as strncpy does, at most `length`
 * bytes. -1 for an index past the end or an empty name. */
QVF_EXPORT int QVFGetDDNSProviderList(QVFFinderHandle finder, int index, int provider, char* name,
                                      int length);

/* ---- Date and time ---- */

QVF_EXPORT int QVFGetCameraDatetime(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                                    uint32_t* size);
QVF_EXPORT int QVFSetCameraDatetime(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                                    uint32_t size, _QVFFinderResult* result, int noWait);

/* ---- Wireless settings and capability ---- */

/* Fills a 276-byte _QVFWirelessSettings; -4 with *size set when smaller. */
QVF_EXPORT int QVFGetWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                              uint32_t* size);
/* size must be 276. */
QVF_EXPORT int QVFSetWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                              uint32_t size, _QVFFinderResult* result, int noWait);
/* Fills a 132-byte _QVFSimpleWireless; -4 with *size set when smaller. */
QVF_EXPORT int QVFGetSimpleWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                                    uint32_t* size);
/* size must be 132. */
QVF_EXPORT int QVFSetSimpleWireless(QVFFinderHandle finder, int index, _QVFCamSettings* settings,
                                    uint32_t size, _QVFFinderResult* result, int noWait);
/* Fills a 24-byte _QVFWirelessCapability; -6 (not -4) with *size set when smaller. */
QVF_EXPORT int QVFGetWirelessCapability(QVFFinderHandle finder, int index,
                                        _QVFCamSettings* settings, uint32_t* size);

/* ---- Wireless site survey and association status ---- */

/* Has the camera survey the wireless networks; read the stations after the wait it asks for. */
QVF_EXPORT int QVFInitWirelessSiteSurvey(QVFFinderHandle finder, int index,
                                         _QVFFinderResult* result, int noWait);
/* The stations of the camera's survey. *count: records provided on entry;
 * stations found on return, also with -4 when they did not fit. */
QVF_EXPORT int QVFGetWirelessSiteSurInfo(QVFFinderHandle finder, int index,
                                         _QVFWirelessSiteSurInfo* list, int* count);
/* Fills a 44-byte _QVFWirelessAssociatedStatus; -4 with *size set when smaller. */
QVF_EXPORT int QVFGetWirelessAssociatedStatus(QVFFinderHandle finder, int index,
                                              _QVFWirelessAssociatedStatus* status,
                                              uint32_t* size);

/* ---- Network status and the Tilvo service ---- */

/* The camera's network status words, with its two addresses as text. */
QVF_EXPORT int QVFQueryNetworkStatus(QVFFinderHandle finder, int index,
                                     _QVFCamNetworkStatus* status);
/* The Tilvo URL. *size: capacity on entry; URL length + 1 on return, also with -4. */
QVF_EXPORT int QVFQueryTilvoURL(QVFFinderHandle finder, int index, char* url, short* size);
/* 0 with *enabled set (0 to 255); -7 no reply; -1 a reply that failed its
 * checks, *enabled left as it was. */
QVF_EXPORT int QVFGetTilvoEnabled(QVFFinderHandle finder, int index, int* enabled);
/* 0 with the three state words set; -7 no reply; -1 a reply that failed its
 * checks, the words left as they were. */
QVF_EXPORT int QVFTilvoQueryProcState(QVFFinderHandle finder, int index, int* state0, int* state1,
                                      int* state2);
/* Switches Tilvo on or off (the low 8 bits of enable); -2 for the camera's error code 2. */
QVF_EXPORT int QVFEnableTilvo(QVFFinderHandle finder, int index, int enable,
                              _QVFFinderResult* result, int noWait);
/* ---- DHCP server probe and a free address ----
 * Both work on the host interface the camera was found through and need a
 * search on the handle. *size: capacity on entry; text length + 1 on
 * return, also with -4 (nothing written); 0 with -7. */

/* Asks the camera's network for a DHCP server and gives the address of the
 * first that answers the request; -7 when none does, within about 4
 * seconds. The probe listens on the DHCP client port 68, which only root
 * (or a program with CAP_NET_BIND_SERVICE) may use: without it, or when
 * it cannot send, it says why and returns -1. */
QVF_EXPORT int QVFDHCPDiscover(QVFFinderHandle finder, int index, char* server, short* size);
/* Suggests an address for the camera on its adapter's network: the first
 * host address after the host's own, round the subnet, that is neither
 * the network's nor the broadcast address, nor the host's own or its
 * gateway's, nor held by a listed camera, and that no host on the link
 * answers for (the first 16 such candidates are asked of the link at
 * once, which takes up to a second). -7 when there is none. */
QVF_EXPORT int QVFGetFreeIP(QVFFinderHandle finder, int index, char* address, short* size);

/* ---- Every network of the host ----
 * QVFFinderSearch sends its one request from the any-address, which the
 * system sends out of the default route's adapter alone. These search the
 * host's other networks too. They change nothing of the functions above. */

/* Sends one discovery request (one sequence number) out of every adapter
 * that is up with an IPv4 address, and collects the answers of all of them
 * until 3 seconds pass without a new camera, as QVFFinderSearch does. A
 * camera heard on two adapters is listed once, on the first. An adapter
 * that cannot be searched is left out with a line saying why. 0 when
 * anything answered, -1 otherwise. Blocks 3 seconds or more. */
QVF_EXPORT int QVFFinderSearchAdapters(QVFFinderHandle finder);
/* The same out of the one adapter named (such as "eth1"); -3 for a null
 * name, -1 when it is not there, cannot be searched or nothing answered. */
QVF_EXPORT int QVFFinderSearchAdapter(QVFFinderHandle finder, const char* adapterName);
/* The same out of the `count` adapters named; -3 when the list, or a name
 * in it, is null, or count is not positive. */
QVF_EXPORT int QVFFinderSearchAdapterList(QVFFinderHandle finder, const char* const* adapterNames,
                                          int count);
/* The host's adapters as the last search read them, and how it used each:
 * index 0 to QVFGetAdapterNum() - 1. */
QVF_EXPORT int QVFGetAdapterNum(QVFFinderHandle finder);
QVF_EXPORT int QVFGetAdapterInfo(QVFFinderHandle finder, int adapter, _QVFAdapterInfo* info);
/* The adapter a listed camera was found on. Requests to the camera, the
 * DHCP probe and the free address all work on that adapter. */
QVF_EXPORT int QVFGetCameraAdapter(QVFFinderHandle finder, int index, _QVFAdapterInfo* info);
/* Who holds `address` (dotted text) on the network of the camera's adapter:
 * *holder is QVF_ADDRESS_FREE, QVF_ADDRESS_CAMERA (a listed camera reports
 * it) or QVF_ADDRESS_HOST (a host on the link answers for it). Asks the
 * link, so it may block up to a second. -3 for a null pointer, -1 for a
 * camera not listed or a text that is no IPv4 address. */
QVF_EXPORT int QVFCheckAddress(QVFFinderHandle finder, int index, const char* address,
                               int* holder);
/* The same for `count` addresses at once, into holders[0..count-1]: the
 * link is asked for all of them together, so they cost the second of one.
 * -3 when a pointer, or an address in the list, is null, or count is not
 * positive. */
QVF_EXPORT int QVFCheckAddresses(QVFFinderHandle finder, int index,
                                 const char* const* addresses, int count, int* holders);

/* ---- Beyond the camera commands: the library's own lines, its version ----
 * These functions sit beside the commands and change none of them. */

/* Receives the library's diagnostic lines. By default each is printed on
 * standard output (a few on standard error), as the library has always
 * done. With a handler set, each line goes to handler(line, userData)
 * instead: the exact text without its line end, one call per line, on the
 * thread that made the line. A null handler restores the default. The
 * setting holds for the whole process. */
typedef void (*QVFLogHandler)(const char* line, void* userData);
QVF_EXPORT void QVFSetLogHandler(QVFLogHandler handler, void* userData);

/* The library's version, such as "1.0.0". */
QVF_EXPORT const char* QVFGetVersion(void);

/* A short English sentence for a result code of these functions. */
QVF_EXPORT const char* QVFResultText(int code);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* QVF_LAN_FINDER_LIB_H */
