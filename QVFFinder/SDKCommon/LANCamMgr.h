// The registry of cameras found on the network, with the host's interface
// list and the request sequence counter.
#pragma once

#include <cstdint>
#include <deque>

#include "AdapterEnumerator.h"
#include "LANCamObject.h"

typedef unsigned long (*FoundCameraCallback)(void* userData, void* deviceInfo,
                                             unsigned long length);

class CLANCamMgr {
public:
    CLANCamMgr();
    virtual ~CLANCamMgr();

    CLANCamMgr(const CLANCamMgr&) = delete;
    CLANCamMgr& operator=(const CLANCamMgr&) = delete;

    virtual int Refresh(unsigned long timeoutMs, FoundCameraCallback callback, void* userData);
    virtual int SetAuthentication(int index, const char* user, const char* password);
    virtual int VerifyAuthorization(int index);
    virtual int UpdateCameraNetwork(int index);
    virtual int GetCameraNetwork(int index, _NetworkSetting* setting);
    virtual int ChangeAdminPassword(int index, const char* user, const char* password);
    virtual int SetCameraNetwork(int index, _NetworkSetting* setting);
    virtual void Reset();
    virtual int SearchCamByIntf(char* localAddrText, int textLen, unsigned long timeoutMs);

    int GetCameraNum();
    CLANCamObject* GetCameraObj(int index);
    int FindCamIdxByMAC(MAC_ADDR* mac);
    CLANCamObject* FindCamByMAC(MAC_ADDR* mac);
    int GetCameraMAC(int index, MAC_ADDR* mac);
    int GetCamObjIntf(int index, unsigned int* addr);
    virtual int GetLastCmdResult(int index, _CmdResult* result);

    CAdapterEnumerator& Adapters() { return adapterEnumerator; }
    uint16_t NextSequence() const { return nextSequence; }

protected:
    // The number a request carries; the counter moves on past it.
    uint16_t TakeSequence() { return nextSequence++; }

    FoundCameraCallback foundCallback = nullptr;
    void* callbackData = nullptr;
    CAdapterEnumerator adapterEnumerator;
    uint16_t nextSequence = 0;
    std::deque<CLANCamObject*> cameraList;
};
