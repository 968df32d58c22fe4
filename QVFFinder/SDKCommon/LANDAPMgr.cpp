#include "LANDAPMgr.h"

#include <arpa/inet.h>

#include <cstdio>

#include "BCModule.h"

CLANDAPMgr::CLANDAPMgr() {}

CLANDAPMgr::~CLANDAPMgr() {}

CLANDAPObj* CLANDAPMgr::GetLANDAPObj(int index)
{
    // Every camera this manager lists is a LANDAP camera.
    return static_cast<CLANDAPObj*>(GetCameraObj(index));
}

int CLANDAPMgr::SearchCamByIntf(char* localAddrText, int textLen, unsigned long timeoutMs)
{
    if (!localAddrText || textLen <= 0)
        return 0;

    LANDAPHeader request;
    BuildRequestHeader(&request, nextSequence, LANDAP_CMD_DEVICE_INFO, g_NULLMac, 0, 0, 0);

    CBCModule module;
    unsigned int localAddress = inet_addr(localAddrText);
    module.Create(&localAddress, 0, 0);
    module.SetReceiveBufferSize(kDiscoveryReceiveBuffer);
    module.Send(reinterpret_cast<unsigned char*>(&request), LANDAP_HEADER_SIZE, nullptr,
                LANDAP_PORT, 0);
    int received = module.Receive(timeoutMs, nullptr, 0, nullptr, &CLANDAPMgr::FoundCamera, this);
    module.Destroy();
    ++nextSequence;
    return received > 0 ? 1 : 0;
}

int CLANDAPMgr::FoundCamera(void* userData, unsigned char* data, unsigned long length,
                            sockaddr_in* sender, uint32_t* localAddress)
{
    return static_cast<CLANDAPMgr*>(userData)->DoFoundCamera(data, length, sender, localAddress);
}

int CLANDAPMgr::DoFoundCamera(unsigned char* data, unsigned long length, sockaddr_in* sender,
                              uint32_t* localAddress)
{
    const char* from = inet_ntoa(sender->sin_addr);
    // A datagram that is no reply to this search does not count, so a
    // stream of them neither answers the search nor keeps it running.
    if (length < LANDAP_HEADER_SIZE) {
        printf("Unknown packet received from addr: %s\n", from);
        return 0;
    }
    LANDAPHeader* reply = reinterpret_cast<LANDAPHeader*>(data);
    unsigned bodyLength = reply->bodyLength.get();
    unsigned received = static_cast<unsigned>(length - LANDAP_HEADER_SIZE);
    if (bodyLength != received) {
        printf("Immature packet received from addr: %s, expect body: %u, only: %u\n", from,
               bodyLength, received);
        return 0;
    }
    if (reply->magic.get() != LANDAP_REPLY_MAGIC ||
        reply->command.get() != LANDAP_CMD_DEVICE_INFO ||
        reply->protoVersion.get() != LANDAP_PROTO_VERSION ||
        reply->sequence.get() != nextSequence || reply->errorCode.get() != LANDAP_ERR_SUCCESS) {
        printf("Bad packet received from addr: %s, Error code: %u\n", from,
               static_cast<unsigned>(reply->errorCode.get()));
        return 0;
    }

    MAC_ADDR mac = reply->targetMAC;
    if (IsListed(mac))
        return 1;  // the camera answered before; its first answer stands

    CLANDAPObj* camera = new CLANDAPObj();
    unsigned int intf = *localAddress;
    if (!camera->AssignInitData(data + LANDAP_HEADER_SIZE, bodyLength, &mac, &intf)) {
        delete camera;
        return 1;
    }
    ListCamera(camera, mac);
    if (foundCallback)
        foundCallback(callbackData, data + LANDAP_HEADER_SIZE, bodyLength);
    return 1;
}

int CLANDAPMgr::GetLastCmdResult(int index, _CmdResult* result)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    if (!result || !camera)
        return 0;
    *result = camera->LastResult();
    return 1;
}

int CLANDAPMgr::GetSupportedCommand(int index, unsigned short* list, int& count)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    if (!camera)
        return -1;
    int result = camera->GetSupportedCommand(list, &count, TakeSequence());
    return result == 0 || result == -6 ? result : -1;
}

CLANDAPObj* CLANDAPMgr::ActionTarget(int index)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    if (camera)
        camera->ClearLastResult();
    return camera;
}

int CLANDAPMgr::SetCameraSetting(int index, _LANDAP_Basic_Set* set)
{
    if (!set)
        return -1;
    CLANDAPObj* camera = ActionTarget(index);
    return camera ? camera->SetCameraSetting(set, TakeSequence()) : -1;
}

int CLANDAPMgr::CommitSettings(int index)
{
    CLANDAPObj* camera = ActionTarget(index);
    return camera ? camera->CommitSettings(TakeSequence()) : -1;
}

int CLANDAPMgr::ResetCamera(int index)
{
    CLANDAPObj* camera = ActionTarget(index);
    return camera ? camera->ResetCamera(TakeSequence()) : -1;
}

int CLANDAPMgr::FactoryResetCamera(int index)
{
    CLANDAPObj* camera = ActionTarget(index);
    return camera ? camera->FactoryResetCamera(TakeSequence()) : -1;
}

int CLANDAPMgr::GetCameraAdvNetwork(int index, _LANDAPAdvNetworkSettings* settings)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    if (!settings || !camera)
        return -1;
    return camera->GetCameraAdvNetwork(settings, TakeSequence());
}

int CLANDAPMgr::SetCameraAdvNetwork(int index, _LANDAPAdvNetworkSettings* settings)
{
    if (!settings)
        return -1;
    CLANDAPObj* camera = ActionTarget(index);
    return camera ? camera->SetCameraAdvNetwork(settings, TakeSequence()) : -1;
}

CLANDAPObj* CLANDAPMgr::WithFreshDDNSList(int index)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    if (camera && camera->NeedUpdateDDNSList())
        camera->GetDDNSProviderList(TakeSequence());  // an old list still serves
    return camera;
}

int CLANDAPMgr::GetDDNSProvidersCount(int index, int* count)
{
    if (!count || !GetLANDAPObj(index))
        return -1;
    *count = WithFreshDDNSList(index)->GetDDNSProvidersCount();
    return 0;
}

int CLANDAPMgr::GetDDNSProvider(int index, int provider, char* name)
{
    CLANDAPObj* camera = WithFreshDDNSList(index);
    if (!camera)
        return -1;
    return camera->GetDDNSProvider(provider, name) >= 1 ? 0 : -1;
}

int CLANDAPMgr::GetCameraDatetime(int index, _LANDAPDatetime* datetime)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    if (!datetime || !camera)
        return -1;
    return camera->GetCameraDatetime(datetime, TakeSequence());
}

int CLANDAPMgr::SetCameraDatetime(int index, _LANDAPDatetime* datetime)
{
    if (!datetime)
        return -1;
    CLANDAPObj* camera = ActionTarget(index);
    return camera ? camera->SetCameraDatetime(datetime, TakeSequence()) : -1;
}

int CLANDAPMgr::GetCameraWireless(int index, _LANDAPWirelessSettings* settings)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    if (!settings || !camera)
        return -1;
    return camera->GetCameraWireless(settings, TakeSequence());
}

int CLANDAPMgr::GetCameraWirelessCap(int index, _LANDAPWirelessCapability* cap)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    if (!cap || !camera)
        return -1;
    return camera->GetCameraWirelessCap(cap, TakeSequence());
}

int CLANDAPMgr::SetCameraWireless(int index, _LANDAPWirelessSettings* settings)
{
    if (!settings)
        return -1;
    CLANDAPObj* camera = ActionTarget(index);
    return camera ? camera->SetCameraWireless(settings, TakeSequence()) : -1;
}

int CLANDAPMgr::GetCameraSimpleWireless(int index, _LANDAPSimpleWireless* simple)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    if (!simple || !camera)
        return -1;
    return camera->GetCameraSimpleWireless(simple, TakeSequence());
}

int CLANDAPMgr::SetCameraSimpleWireless(int index, _LANDAPSimpleWireless* simple)
{
    if (!simple)
        return -1;
    CLANDAPObj* camera = ActionTarget(index);
    return camera ? camera->SetCameraSimpleWireless(simple, TakeSequence()) : -1;
}

int CLANDAPMgr::InitWirelessSiteSurvey(int index)
{
    CLANDAPObj* camera = ActionTarget(index);
    return camera ? camera->InitWirelessSiteSurvey(TakeSequence()) : -1;
}

int CLANDAPMgr::GetWirelessSiteSurInfo(int index, _LANDAPWirelessStation* list, int& count)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    return camera ? camera->GetWirelessSiteSurInfo(list, count, TakeSequence()) : -1;
}

int CLANDAPMgr::GetWirelessAssociatedStatus(int index, _tLANDAP_Wireless_AssociatedStatus* status)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    if (!status || !camera)
        return -1;
    return camera->GetWirelessAssociatedStatus(status, TakeSequence());
}

int CLANDAPMgr::QueryNetworkStatus(int index, _LANDAPNetworkStatus* status)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    if (!status || !camera)
        return -1;
    return camera->QueryNetworkStatus(status, TakeSequence());
}

int CLANDAPMgr::QueryTilvoURL(int index, _TILVOURL* url)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    if (!url || !camera)
        return -1;
    return camera->QueryTilvoURL(url, TakeSequence());
}

int CLANDAPMgr::GetTilvoEnabled(int index, _TILVOEnable* enable)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    if (!enable || !camera)
        return -1;
    return camera->GetTilvoEnabled(enable, TakeSequence());
}

int CLANDAPMgr::TilvoQueryProcState(int index, _TILVOProcStatus* state)
{
    CLANDAPObj* camera = GetLANDAPObj(index);
    if (!state || !camera)
        return -1;
    return camera->TilvoQueryProcState(state, TakeSequence());
}

int CLANDAPMgr::EnableTilvo(int index, _TILVOEnable* enable)
{
    if (!enable)
        return -1;
    CLANDAPObj* camera = ActionTarget(index);
    return camera ? camera->EnableTilvo(enable, TakeSequence()) : -1;
}
