// The finder handle behind the exported QVF functions: one camera manager,
// and one method per exported function that checks the caller's record,
// converts it and hands the camera it names down to the manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FinderStatus.h"
#include "LANDAPMgr.h"
#include "LANDAPTime.h"
#include "QVFFinderTypes.h"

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

    // Search and camera list
    FinderStatus Search();
    int GetCameraNum();
    // The camera information record; `refresh` asks the camera first.
    FinderStatus GetCameraInfo(int index, _QVFCamSettings* record, uint32_t* size, bool refresh);
    FinderStatus WrapCameraInfo(int index, void* record, uint32_t* size);
    static void WrapLANDAPCamInfo(void* record, void* deviceInfo);
    FinderStatus GetCameraMAC(int index, MAC_ADDR* mac);
    int FindCameraIndex(const MAC_ADDR& mac);
    FinderStatus SetAuthentication(int index, const char* user, const char* password);
    FinderStatus GetSupportedCommands(int index, unsigned short* codes, int* count);
    // The camera's last command result, as the exported commands hand it out.
    bool GetLastCmdResult(int index, _CmdResult* result);

    // Basic settings and credentials
    FinderStatus SetCameraSetting(int index, _QVFCamSettings* settings, uint32_t size);
    FinderStatus GetCameraNetwork(int index, _QVFCamNetwork* network);
    FinderStatus ChangeAdminPassword(int index, const char* user, const char* password);
    FinderStatus VerifyAuthorization(int index);

    // Maintenance
    FinderStatus CommitSettings(int index);
    FinderStatus ResetCamera(int index);
    FinderStatus FactoryResetCamera(int index);

    // Advanced network settings and DDNS providers
    FinderStatus GetCameraAdvNetwork(int index, _QVFCamSettings* settings, uint32_t* size);
    FinderStatus SetCameraAdvNetwork(int index, _QVFCamSettings* settings, uint32_t size);
    FinderStatus GetDDNSProvidersCount(int index, int* count);
    // Copies the name as strncpy does, at most `length` bytes.
    FinderStatus GetDDNSProvider(int index, int provider, char* name, int length);

    // Date and time
    FinderStatus GetCameraDatetime(int index, _QVFCamSettings* settings, uint32_t* size);
    FinderStatus SetCameraDatetime(int index, _QVFCamSettings* settings, uint32_t size);

    // Wireless settings and capability
    FinderStatus GetCameraWireless(int index, _QVFCamSettings* settings, uint32_t* size);
    FinderStatus GetCameraWirelessCap(int index, _QVFCamSettings* settings, uint32_t* size);
    FinderStatus GetCameraSimpleWireless(int index, _QVFCamSettings* settings, uint32_t* size);
    FinderStatus SetCameraWireless(int index, _QVFCamSettings* settings, uint32_t size);
    FinderStatus SetCameraSimpleWireless(int index, _QVFCamSettings* settings, uint32_t size);

    // Site survey and association status
    FinderStatus InitWirelessSiteSurvey(int index);
    FinderStatus GetLANDAPWirelessSiteSurInfo(int index, _QVFWirelessSiteSurInfo* list,
                                              int& count);
    FinderStatus GetWirelessAssociatedStatus(int index, _QVFWirelessAssociatedStatus* status,
                                             uint32_t* size);

    // Network status and the Tilvo service
    FinderStatus QueryNetworkStatus(int index, _QVFCamNetworkStatus* status);
    FinderStatus QueryTilvoURL(int index, char* url, short* size);
    FinderStatus GetTilvoEnabled(int index, int* enabled);
    FinderStatus TilvoQueryProcState(int index, int* state0, int* state1, int* state2);
    FinderStatus EnableTilvo(int index, int enable);

    // The host interface a camera was found through, named by its address
    // (0: the first fully addressed adapter). 1 on success, 0 otherwise, with
    // the size rules of the DHCP probe and the free address.
    // Named by the design, not on the call path: the exported calls go by camera.
    int GetIntfMAC(unsigned int* intfAddress, MAC_ADDR* mac);
    int GetIntfDHCP(unsigned int* intfAddress, int* unused, char* text, short* size);
    int GetFreeIP(unsigned int* intfAddress, char* text, short* size);
    // The same on the adapter a listed camera was found through.
    FinderStatus DHCPDiscover(int index, char* server, short* size);
    FinderStatus SuggestFreeIP(int index, char* address, short* size);

    // Every adapter of the host: a search out of each (or of the one
    // named), how the last search used each, the one a camera was found on,
    // and who holds an address on a camera's network.
    // Every adapter when none are named.
    FinderStatus SearchAdapters(const std::vector<std::string>& onlyAdapters);
    int GetAdapterNum();
    FinderStatus GetAdapterInfo(int adapter, _QVFAdapterInfo* info);
    FinderStatus GetCameraAdapter(int index, _QVFAdapterInfo* info);
    // `unknownFails`: an address the link could not be asked about fails
    // the whole check, rather than coming back as QVF_ADDRESS_UNKNOWN.
    FinderStatus CheckAddresses(int index, const char* const* addresses, int count, int* holders,
                                bool unknownFails);
    // What the last search lost, and who hears of a search's progress.
    FinderStatus GetSearchLostAnswers(unsigned int* lost);
    FinderStatus SetSearchProgress(SearchProgress progress, void* userData);

    // For tests and benchmarks that drive the manager themselves.
    CLANDAPMgr& Manager() { return cameraManager; }

private:
    // A container header written before the camera is asked, so that it is
    // there even when the camera does not answer; a bodySize of 0 writes none.
    struct EarlyHeader {
        _QVFCamSettings* settings = nullptr;
        uint32_t bodySize = 0;
    };
    // A settings getter: the camera, room for the record (the size needed
    // is written back where there is none), the camera's answer, `wrap`.
    template <class Record, class Wrap>
    FinderStatus ReadRecord(int index, uint32_t* size, uint32_t recordSize, EarlyHeader header,
                            int (CLANDAPObj::*read)(Record*, unsigned short), Wrap wrap);
    // A settings setter: the camera, the caller's record checked and
    // unwrapped, the command.
    template <class Record, class Unwrap>
    FinderStatus WriteRecord(int index, bool recordFits,
                             int (CLANDAPObj::*write)(Record*, unsigned short), Unwrap unwrap);
    // A command without data that changes the camera.
    FinderStatus RunAction(int index, int (CLANDAPObj::*command)(unsigned short));

    // The enumerator's index of the adapter a camera was found on, or -1.
    int AdapterOfCamera(int index);
    // The address the camera reports (network order), 0 for none.
    uint32_t CameraAddress(int index);
    using AdapterQuery = FinderStatus (CLANCamFinder::*)(int adapter, uint32_t cameraAddress,
                                                         char*, short*);
    FinderStatus QueryCameraAdapter(int index, char* text, short* size, AdapterQuery query);
    FinderStatus ProbeDHCP(int adapter, uint32_t cameraAddress, char* text, short* size);
    // On the network of the adapter's address that faces the camera's.
    FinderStatus SuggestAddress(int adapter, uint32_t cameraAddress, char* text, short* size);
    // Dotted text with the size rules: the text's length plus one comes back.
    static FinderStatus CopyAddressText(uint32_t address, char* text, short* size);

    CLANDAPMgr cameraManager;
    char userName[128] = {};
    char password[128] = {};
};

// Copies the camera's last command result to the caller and, after a
// success, waits the time the camera asked for unless noWait.
void ProcessResult(CLANCamFinder* finder, int index, FinderStatus status,
                   _QVFFinderResult* result, int noWait);
