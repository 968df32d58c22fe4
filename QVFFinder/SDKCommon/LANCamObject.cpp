// What every kind of camera has: hardware address, interface, cached
// network settings and credentials.
#include "LANCamObject.h"

#include <cstring>

namespace {

// Copies a credential text into its field, cut to what the field holds; a
// null text empties the field.
void CopyCredential(char (&field)[128], const char* text)
{
    std::memset(field, 0, sizeof field);
    if (text)
        std::strncpy(field, text, CLANCamObject::kMaxCredentialLength);
}

}  // namespace

CLANCamObject::CLANCamObject() {}

CLANCamObject::~CLANCamObject() {}

int CLANCamObject::AssignInitData(unsigned char* /*body*/, unsigned long /*length*/, MAC_ADDR* mac,
                                  unsigned int* localAddr)
{
    macAddress = *mac;
    intfAddress = *localAddr;
    networkSetting = _NetworkSetting{};
    isValid = 1;
    return 1;
}

void CLANCamObject::SetAuthentication(const char* user, const char* pass)
{
    CopyCredential(userName, user);
    CopyCredential(password, pass);
}

int CLANCamObject::VerifyAuthorization(unsigned short /*seq*/)
{
    return -1;
}

int CLANCamObject::UpdateNetworkSetting(unsigned short /*seq*/)
{
    return 1;
}

int CLANCamObject::GetNetworkSetting(_NetworkSetting* setting)
{
    if (!setting || !isValid)
        return 0;
    *setting = networkSetting;
    return 1;
}

int CLANCamObject::ChangeAdminPassword(const char* /*user*/, const char* /*password*/,
                                       unsigned short /*seq*/)
{
    return -1;
}

int CLANCamObject::SetNetworkSetting(_NetworkSetting* setting, unsigned short /*seq*/)
{
    if (!setting || !isValid)
        return -1;
    networkSetting = *setting;
    return 0;
}

int CLANCamObject::GetCamMAC(MAC_ADDR* mac)
{
    if (!isValid)
        return 0;
    *mac = macAddress;
    return 1;
}

int CLANCamObject::IsMACMatch(MAC_ADDR* mac)
{
    if (!isValid)
        return 0;
    return std::memcmp(mac->addr, macAddress.addr, sizeof macAddress.addr) == 0 ? 1 : 0;
}
