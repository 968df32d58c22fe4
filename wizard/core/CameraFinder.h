// The finder library calls the wizard makes, behind a seam so that its
// search and its camera moves can be tested with cameras played by a fake.
#pragma once

#include <string>

#include "QVFLANFinderLib.h"

class CameraFinder {
public:
    virtual ~CameraFinder() = default;

    virtual QVFFinderHandle CreateFinder() = 0;
    virtual void DestroyFinder(QVFFinderHandle hFinder) = 0;
    // A search of every adapter; 0 when it got an answer.
    virtual int FinderSearch(QVFFinderHandle hFinder) = 0;
    // The same out of one adapter.
    virtual int FinderSearchAdapter(QVFFinderHandle hFinder, const std::string& adapter) = 0;
    // Who hears of the progress of the handle's searches, on the searching
    // thread (QVFSetSearchProgress).
    virtual int SetSearchProgress(QVFFinderHandle hFinder, QVFSearchProgress progress, void* userData) = 0;
    // The answers the last search lost, so that cameras may be missing.
    virtual int GetSearchLostAnswers(QVFFinderHandle hFinder, unsigned& lost) = 0;
    virtual int GetCameraNum(QVFFinderHandle hFinder) = 0;
    // 0 when `info` was filled after a fresh exchange with the camera.
    virtual int GetCameraInfo(QVFFinderHandle hFinder, int index, _QVFCamInfo& info) = 0;
    // The index of the camera with this hardware address, or -1.
    virtual int FindCameraIdxByMAC(QVFFinderHandle hFinder, const MAC_ADDR& mac) = 0;
    // The adapter the camera answered on.
    virtual int GetCameraAdapter(QVFFinderHandle hFinder, int index, _QVFAdapterInfo& adapter) = 0;
    // Who holds `address` on the camera's network (QVF_ADDRESS_...).
    virtual int CheckAddress(QVFFinderHandle hFinder, int index, const std::string& address, int& holder) = 0;

    // The credentials later requests to the camera carry; null clears them.
    virtual int SetFinderCamAuth(QVFFinderHandle hFinder, int index, const char* user, const char* password) = 0;
    // 0 accepted, -2 refused, -8 locked, -1 no answer.
    virtual int VerifyAuth(QVFFinderHandle hFinder, int index) = 0;
    // Gives the camera a new administrator password (its user name stays),
    // with the credentials the finder holds for it; waits the time the
    // camera asks for.
    virtual int ChangeAdminPassword(QVFFinderHandle hFinder, int index, const char* password,
                                    _QVFFinderResult& result) = 0;
    // The DHCP server that answers on the camera's network, or a result
    // code (-7 none).
    virtual int DHCPDiscover(QVFFinderHandle hFinder, int index, std::string& server) = 0;
    // A free address on the camera's network (-7 none).
    virtual int GetFreeIP(QVFFinderHandle hFinder, int index, std::string& address) = 0;
    // Sends the address settings of `info`, and has the camera save them;
    // neither waits the time the camera asks for, which is left in `result`.
    virtual int SetCameraInfo(QVFFinderHandle hFinder, int index, _QVFCamInfo& info, _QVFFinderResult& result) = 0;
    virtual int CommitSettings(QVFFinderHandle hFinder, int index, _QVFFinderResult& result) = 0;
};
