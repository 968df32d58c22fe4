// The registry of cameras found on the network, with the host's interface
// list and the request sequence counter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

#include "AdapterEnumerator.h"
#include "LANCamObject.h"

typedef unsigned long (*FoundCameraCallback)(void* userData, void* deviceInfo,
                                             unsigned long length);

// A set of hardware addresses, open addressing with linear probing. Plain
// arrays rather than a standard container: the shared library exports
// only the QVF functions, and a standard hash table's out-of-line template
// code would be exported beside them.
class MacAddressSet {
public:
    bool Contains(const MAC_ADDR& mac) const;
    void Insert(const MAC_ADDR& mac);
    void Clear();

private:
    // A slot holds the address as a number plus one; 0 marks it empty.
    static uint64_t Key(const MAC_ADDR& mac);
    size_t SlotOf(uint64_t key) const;
    void Grow();

    std::unique_ptr<uint64_t[]> slots;
    size_t capacity = 0;  // a power of two, or 0 before the first insert
    size_t count = 0;
};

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

    // Whether a camera with this hardware address is listed: what
    // FindCamByMAC would say, without walking the list, which the discovery
    // would otherwise do once per reply.
    bool IsListed(const MAC_ADDR& mac) const { return listedMacs.Contains(mac); }
    // Appends a camera whose hardware address is not yet listed.
    void ListCamera(CLANCamObject* camera, const MAC_ADDR& mac);

    FoundCameraCallback foundCallback = nullptr;
    void* callbackData = nullptr;
    CAdapterEnumerator adapterEnumerator;
    uint16_t nextSequence = 0;
    std::deque<CLANCamObject*> cameraList;

private:
    // The hardware addresses in cameraList, kept with it by ListCamera and Reset.
    MacAddressSet listedMacs;
};
