// The registry of cameras found on the network, with the host's interface
// list and the request sequence counter.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>

#include "AdapterEnumerator.h"
#include "LANCamObject.h"
#include "MacAddressIndex.h"

typedef unsigned long (*FoundCameraCallback)(void* userData, void* deviceInfo,
                                             unsigned long length);

class CLANCamMgr {
public:
    CLANCamMgr();
    virtual ~CLANCamMgr();

    CLANCamMgr(const CLANCamMgr&) = delete;
    CLANCamMgr& operator=(const CLANCamMgr&) = delete;

    // Slot order. VerifyAuthorization..SetCameraNetwork: named by the design, not on the call path.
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
    // Named by the design, not on the call path: the finder asks the camera itself.
    int GetCamObjIntf(int index, unsigned int* addr);
    virtual int GetLastCmdResult(int index, _CmdResult* result);

    CAdapterEnumerator& Adapters() { return adapterEnumerator; }
    uint16_t NextSequence() const { return nextSequence; }

    // Runs one operation of a camera already looked up, handing it the
    // next sequence number: what every forward by index comes down to.
    template <class Camera, class Operation, class... Args>
    int Forward(Camera& camera, Operation operation, Args&&... args)
    {
        return (camera.*operation)(std::forward<Args>(args)..., TakeSequence());
    }

protected:
    // The number a request carries; the counter moves on past it.
    uint16_t TakeSequence() { return nextSequence++; }

    // A forward by index: `missing` when there is no such camera, and then
    // no sequence number is taken.
    template <class Operation, class... Args>
    int ForwardTo(int index, int missing, Operation operation, Args&&... args)
    {
        CLANCamObject* camera = GetCameraObj(index);
        return camera ? Forward(*camera, operation, std::forward<Args>(args)...) : missing;
    }

    // Whether a camera with this hardware address is listed.
    bool IsListed(const MAC_ADDR& mac) const
    {
        return listedMacs.Find(mac) != MacAddressIndex::kNotListed;
    }
    // Appends a camera with this hardware address. The discovery lists an
    // address once; were one listed twice, the later camera is the one
    // found by address, as a walk from the end of the list would find it.
    void ListCamera(CLANCamObject* camera, const MAC_ADDR& mac);

    FoundCameraCallback foundCallback = nullptr;
    void* callbackData = nullptr;
    CAdapterEnumerator adapterEnumerator;
    uint16_t nextSequence = 0;
    std::deque<CLANCamObject*> cameraList;

private:
    // The position of each hardware address in cameraList, kept with it by
    // ListCamera and Reset: look-ups by address never walk the list.
    MacAddressIndex listedMacs;
};
