// The wizard's finder calls made on the finder library, and its lines
// sent to GLib's log.
#include "LibraryFinder.h"

#include <glib.h>

namespace {

// Dotted IPv4 text and its NUL.
constexpr short kAddressTextSize = 16;

using AddressQuery = int (*)(QVFFinderHandle, int, char*, short*);

int AddressText(AddressQuery query, QVFFinderHandle hFinder, int index, std::string& text)
{
    char buffer[kAddressTextSize] = {};
    short size = sizeof buffer;
    const int result = query(hFinder, index, buffer, &size);
    // The copy stops at the first NUL; the returned size is not consulted. On any other result the
    // string is emptied, so an address from an earlier call cannot be taken for this one's.
    text = result == QVF_OK ? buffer : "";
    return result;
}

void ToLog(const char* line, void*)
{
    // The line goes in as an argument, not as the format, so a percent sign in it is printed as it
    // stands.
    g_log("QVFFinder", G_LOG_LEVEL_DEBUG, "%s", line);
}

}  // namespace

// The handle is not kept here: the object has no state, so the caller holds it, passes it to each
// call and ends it with DestroyFinder.
QVFFinderHandle LibraryFinder::CreateFinder()
{
    return QVFCreateFinder();
}

void LibraryFinder::DestroyFinder(QVFFinderHandle hFinder)
{
    QVFDestroyFinder(hFinder);
}

int LibraryFinder::FinderSearch(QVFFinderHandle hFinder)
{
    return QVFFinderSearchAdapters(hFinder);
}

int LibraryFinder::FinderSearchAdapter(QVFFinderHandle hFinder, const std::string& adapter)
{
    return QVFFinderSearchAdapter(hFinder, adapter.c_str());
}

// Nothing here holds on to `userData`; it must stay valid for as long as the library may call
// `progress`.
int LibraryFinder::SetSearchProgress(QVFFinderHandle hFinder, QVFSearchProgress progress, void* userData)
{
    return QVFSetSearchProgress(hFinder, progress, userData);
}

int LibraryFinder::GetSearchLostAnswers(QVFFinderHandle hFinder, unsigned& lost)
{
    return QVFGetSearchLostAnswers(hFinder, &lost);
}

int LibraryFinder::GetCameraNum(QVFFinderHandle hFinder)
{
    return QVFGetCameraNum(hFinder);
}

int LibraryFinder::GetCameraInfo(QVFFinderHandle hFinder, int index, _QVFCamInfo& info)
{
    // The call takes a pointer to the header alone, so the size given is that of the whole
    // structure around it.
    uint32_t size = sizeof info;
    return QVFGetCameraInfo(hFinder, index, &info.header, &size);
}

int LibraryFinder::FindCameraIdxByMAC(QVFFinderHandle hFinder, const MAC_ADDR& mac)
{
    // The library takes a pointer to non-const, so it gets a copy and the caller's address stays
    // const.
    MAC_ADDR copy = mac;
    return QVFFindCameraIdxByMAC(hFinder, &copy);
}

int LibraryFinder::GetCameraAdapter(QVFFinderHandle hFinder, int index, _QVFAdapterInfo& adapter)
{
    return QVFGetCameraAdapter(hFinder, index, &adapter);
}

int LibraryFinder::CheckAddress(QVFFinderHandle hFinder, int index, const std::string& address, int& holder)
{
    return QVFCheckAddress(hFinder, index, address.c_str(), &holder);
}

int LibraryFinder::SetFinderCamAuth(QVFFinderHandle hFinder, int index, const char* user, const char* password)
{
    return QVFSetFinderCamAuth(hFinder, index, user, password);
}

int LibraryFinder::VerifyAuth(QVFFinderHandle hFinder, int index)
{
    return QVFFinderVerifyAuth(hFinder, index);
}

int LibraryFinder::ChangeAdminPassword(QVFFinderHandle hFinder, int index, const char* password,
                                       _QVFFinderResult& result)
{
    return QVFChangeAdminPassword(hFinder, index, nullptr, password, &result, 0);
}

int LibraryFinder::DHCPDiscover(QVFFinderHandle hFinder, int index, std::string& server)
{
    return AddressText(QVFDHCPDiscover, hFinder, index, server);
}

int LibraryFinder::GetFreeIP(QVFFinderHandle hFinder, int index, std::string& address)
{
    return AddressText(QVFGetFreeIP, hFinder, index, address);
}

int LibraryFinder::SetCameraInfo(QVFFinderHandle hFinder, int index, _QVFCamInfo& info, _QVFFinderResult& result)
{
    return QVFSetCameraInfo(hFinder, index, &info.header, sizeof info, &result, 1);
}

int LibraryFinder::CommitSettings(QVFFinderHandle hFinder, int index, _QVFFinderResult& result)
{
    return QVFCommitSettings(hFinder, index, &result, 1);
}

void SendLibraryLinesToLog()
{
    // No finder handle is involved, and ToLog ignores its user data, hence the null.
    QVFSetLogHandler(ToLog, nullptr);
}
