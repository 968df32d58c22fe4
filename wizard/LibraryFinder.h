// The wizard's finder calls on the finder library itself, and the library's
// diagnostic lines sent to GLib's log.
#pragma once

#include "core/CameraFinder.h"

class LibraryFinder final : public CameraFinder {
public:
    QVFFinderHandle CreateFinder() override;
    void DestroyFinder(QVFFinderHandle hFinder) override;
    int FinderSearch(QVFFinderHandle hFinder) override;
    int FinderSearchAdapter(QVFFinderHandle hFinder, const std::string& adapter) override;
    int SetSearchProgress(QVFFinderHandle hFinder, QVFSearchProgress progress, void* userData) override;
    int GetSearchLostAnswers(QVFFinderHandle hFinder, unsigned& lost) override;
    int GetCameraNum(QVFFinderHandle hFinder) override;
    int GetCameraInfo(QVFFinderHandle hFinder, int index, _QVFCamInfo& info) override;
    int FindCameraIdxByMAC(QVFFinderHandle hFinder, const MAC_ADDR& mac) override;
    int GetCameraAdapter(QVFFinderHandle hFinder, int index, _QVFAdapterInfo& adapter) override;
    int CheckAddress(QVFFinderHandle hFinder, int index, const std::string& address, int& holder) override;
    int SetFinderCamAuth(QVFFinderHandle hFinder, int index, const char* user, const char* password) override;
    int VerifyAuth(QVFFinderHandle hFinder, int index) override;
    int ChangeAdminPassword(QVFFinderHandle hFinder, int index, const char* password,
                            _QVFFinderResult& result) override;
    int DHCPDiscover(QVFFinderHandle hFinder, int index, std::string& server) override;
    int GetFreeIP(QVFFinderHandle hFinder, int index, std::string& address) override;
    int SetCameraInfo(QVFFinderHandle hFinder, int index, _QVFCamInfo& info, _QVFFinderResult& result) override;
    int CommitSettings(QVFFinderHandle hFinder, int index, _QVFFinderResult& result) override;
};

// From now on the library's lines go to GLib's log as debug messages of the
// domain "QVFFinder" (shown with G_MESSAGES_DEBUG=QVFFinder), not to the
// wizard's standard output.
void SendLibraryLinesToLog();
