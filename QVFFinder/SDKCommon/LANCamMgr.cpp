// The camera registry: the list of cameras, look-ups by index and hardware
// address, and the forwards every kind of camera has.
#include "LANCamMgr.h"

#include <ctime>

CLANCamMgr::CLANCamMgr() : nextSequence(static_cast<uint16_t>(time(nullptr) & 0xFFFF)) {}

CLANCamMgr::~CLANCamMgr()
{
    CLANCamMgr::Reset();
}

int CLANCamMgr::Refresh(unsigned long timeoutMs, FoundCameraCallback callback, void* userData)
{
    adapterEnumerator.Refresh();
    Reset();
    foundCallback = callback;
    callbackData = userData;
    char anyAddress[8] = "0.0.0.0";
    return SearchCamByIntf(anyAddress, sizeof anyAddress, timeoutMs) != 0 ? 1 : 0;
}

void CLANCamMgr::Reset()
{
    while (!cameraList.empty()) {
        delete cameraList.back();
        cameraList.pop_back();
    }
    listedMacs.Clear();
}

void CLANCamMgr::ListCamera(CLANCamObject* camera, const MAC_ADDR& mac)
{
    cameraList.push_back(camera);
    listedMacs.Insert(mac, static_cast<int>(cameraList.size()) - 1);
}

int CLANCamMgr::SearchCamByIntf(char* /*localAddrText*/, int /*textLen*/,
                                unsigned long /*timeoutMs*/)
{
    return 0;
}

int CLANCamMgr::GetCameraNum()
{
    return static_cast<int>(cameraList.size());
}

CLANCamObject* CLANCamMgr::GetCameraObj(int index)
{
    // Compared unsigned, so a negative index is past the end.
    if (static_cast<unsigned>(index) >= cameraList.size())
        return nullptr;
    return cameraList[static_cast<unsigned>(index)];
}

int CLANCamMgr::FindCamIdxByMAC(MAC_ADDR* mac)
{
    // Every listed camera holds the address it was listed under, so the
    // index gives what a walk from the last camera to the first would.
    return mac ? listedMacs.Find(*mac) : -1;
}

CLANCamObject* CLANCamMgr::FindCamByMAC(MAC_ADDR* mac)
{
    int index = FindCamIdxByMAC(mac);
    return index < 0 ? nullptr : cameraList[static_cast<size_t>(index)];
}

int CLANCamMgr::GetCameraMAC(int index, MAC_ADDR* mac)
{
    CLANCamObject* camera = GetCameraObj(index);
    return camera ? camera->GetCamMAC(mac) : 0;
}

int CLANCamMgr::GetCamObjIntf(int index, unsigned int* addr)
{
    CLANCamObject* camera = GetCameraObj(index);
    if (!addr || !camera)
        return 0;
    *addr = camera->IntfAddress();
    return 1;
}

int CLANCamMgr::GetLastCmdResult(int /*index*/, _CmdResult* /*result*/)
{
    // Only LANDAP cameras keep a command result.
    return 0;
}

int CLANCamMgr::SetAuthentication(int index, const char* user, const char* password)
{
    CLANCamObject* camera = GetCameraObj(index);
    if (!camera)
        return 0;
    camera->SetAuthentication(user, password);
    return 1;
}

int CLANCamMgr::VerifyAuthorization(int index)
{
    return ForwardTo(index, -1, &CLANCamObject::VerifyAuthorization);
}

int CLANCamMgr::UpdateCameraNetwork(int index)
{
    return ForwardTo(index, 0, &CLANCamObject::UpdateNetworkSetting);
}

int CLANCamMgr::GetCameraNetwork(int index, _NetworkSetting* setting)
{
    CLANCamObject* camera = GetCameraObj(index);
    if (!setting || !camera)
        return 0;
    return camera->GetNetworkSetting(setting);
}

int CLANCamMgr::ChangeAdminPassword(int index, const char* user, const char* password)
{
    if (!password)
        return -1;
    return ForwardTo(index, -1, &CLANCamObject::ChangeAdminPassword, user, password);
}

int CLANCamMgr::SetCameraNetwork(int index, _NetworkSetting* setting)
{
    if (!setting)
        return -1;
    return ForwardTo(index, -1, &CLANCamObject::SetNetworkSetting, setting);
}
