// The finder handle behind the exported QVF functions, and the clock text
// that cameras use.
#pragma once

#include <cstdint>

#include "LANDAPMgr.h"
#include "QVFLANFinderLib.h"

// What a finder handle points to: one camera manager and the credentials
// last handed to it.
// A struct, as the C header declares it.
struct CLANCamFinder {
public:
    static constexpr int kSearchTimeMs = 3000;

    CLANCamFinder();
    virtual ~CLANCamFinder();

    CLANCamFinder(const CLANCamFinder&) = delete;
    CLANCamFinder& operator=(const CLANCamFinder&) = delete;

    int WrapCameraInfo(int index, void* record, uint32_t* size);
    static void WrapLANDAPCamInfo(void* record, void* deviceInfo);
    int SetAuthentication(int index, const char* user, const char* password);
    int SetCameraSetting(int index, _QVFCamSettings* settings, uint32_t size);
    int GetCameraAdvNetwork(int index, _QVFCamSettings* settings, uint32_t* size);
    int SetCameraAdvNetwork(int index, _QVFCamSettings* settings, uint32_t size);
    int GetDDNSProvidersCount(int index, int* count);
    int GetDDNSProvider(int index, int provider, char* name);
    int GetCameraDatetime(int index, _QVFCamSettings* settings, uint32_t* size);
    int SetCameraDatetime(int index, _QVFCamSettings* settings, uint32_t size);

    // The host interface a camera was found through, named by its address
    // (0: the first fully addressed adapter).
    int GetIntfMAC(unsigned int* intfAddress, MAC_ADDR* mac);
    int GetIntfDHCP(unsigned int* intfAddress, int* unused, char* text, short* size);
    int GetFreeIP(unsigned int* intfAddress, char* text, short* size);

    int GetCameraWireless(int index, _QVFCamSettings* settings, uint32_t* size);
    int GetCameraWirelessCap(int index, _QVFCamSettings* settings, uint32_t* size);
    int GetCameraSimpleWireless(int index, _QVFCamSettings* settings, uint32_t* size);
    int SetCameraWireless(int index, _QVFCamSettings* settings, uint32_t size);
    int SetCameraSimpleWireless(int index, _QVFCamSettings* settings, uint32_t size);
    // Conversions of the wireless records. A read leaves the container's
    // bytes after each text's terminator as they were.
    static void WrapWirelessSettings(_QVFWirelessSettings* out, const _LANDAPWirelessSettings& in);
    static void UnwrapWirelessSettings(_LANDAPWirelessSettings* out,
                                       const _QVFWirelessSettings& in);
    static void WrapSimpleWireless(_QVFSimpleWireless* out, const _LANDAPSimpleWireless& in);
    static void UnwrapSimpleWireless(_LANDAPSimpleWireless* out, const _QVFSimpleWireless& in);

    int GetLANDAPWirelessSiteSurInfo(int index, _QVFWirelessSiteSurInfo* list, int& count);
    int GetWirelessAssociatedStatus(int index, _QVFWirelessAssociatedStatus* status,
                                    uint32_t* size);

    int QueryNetworkStatus(int index, _QVFCamNetworkStatus* status);
    int QueryTilvoURL(int index, char* url, short* size);
    int GetTilvoEnabled(int index, int* enabled);
    int TilvoQueryProcState(int index, int* state0, int* state1, int* state2);
    int EnableTilvo(int index, int enable);

    CLANDAPMgr& Manager() { return cameraManager; }

private:
    CLANDAPMgr cameraManager;
    char userName[128] = {};
    char password[128] = {};
};

// Copies the camera's last command result to the caller and, after a
// success (status 0), waits the time the camera asked for unless noWait.
void ProcessResult(CLANCamFinder* finder, int index, int status, _QVFFinderResult* result,
                   int noWait);

// ---------------------------------------------------------------------------
// LANDAP time text: 14 digits of local time, "YYYYMMDDhhmmss", NUL-terminated
// in a 16-byte field. The seconds value counts from 1970-01-01 00:00 UTC.
// Both conversions use the host's local time zone, not the camera's.
// ---------------------------------------------------------------------------

// Writes the local time of `*time` to `text` and returns 14. Returns 0 and
// writes nothing when `text` is null, `length` is below 16 or `time` is null.
int SystemTimeToLANDAPTime(uint32_t* time, char* text, int length);

// Reads the first 14 characters of `text` into `*time` and returns 14. Each
// group is read as atol reads it (a group without a leading digit is 0), and
// the fields are taken as local standard time, so out-of-range fields carry
// over. Returns 0 and leaves `*time` untouched when either pointer is null
// or the text is shorter than 14 characters.
int LANDAPTimeToSystemTime(char* text, uint32_t* time);
