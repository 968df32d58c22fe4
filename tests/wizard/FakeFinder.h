// A finder that plays a network of cameras from a list, for the tests of
// the wizard's search and camera moves. It can hold a search until the test
// lets it go, it notices a handle released while a search still uses it,
// and it keeps what a move sent and moves the camera as a camera would.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/CameraFinder.h"

// Copies `text` into a fixed-size field, NUL-terminated when it fits.
template <size_t N> void CopyText(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

struct FakeCamera {
    std::string model;
    std::string name;
    bool answersRefresh = true;
    std::string ip = {};  // 198.51.100.(i+1) when empty
    bool dhcp = false;
    // The administrator's password it takes (user admin); when none, every
    // check answers as the finder's verifyResult says.
    std::optional<std::string> password = {};
};

// The adapter every fake camera answers on unless a test says otherwise.
inline _QVFAdapterInfo FakeAdapter(const std::string& name = "eth1", const std::string& ip = "198.51.100.200",
                                   const std::string& mask = "255.255.255.0",
                                   const std::string& gateway = "198.51.100.254")
{
    _QVFAdapterInfo adapter = {};
    CopyText(adapter.name, name);
    CopyText(adapter.ipAddress, ip);
    CopyText(adapter.subnetMask, mask);
    CopyText(adapter.gateway, gateway);
    return adapter;
}

class FakeFinder : public CameraFinder {
public:
    std::vector<FakeCamera> cameras;
    int searchResult = 0;
    bool createFails = false;
    bool adapterKnown = true;
    _QVFAdapterInfo adapter = FakeAdapter();

    // Answers the search lost.
    unsigned lostAnswers = 0;
    // Who hears of the search's progress.
    QVFSearchProgress progress = nullptr;
    void* progressData = nullptr;

    // What a move meets.
    int verifyResult = QVF_OK;
    std::string dhcpServer;   // none when empty
    std::string freeAddress;  // none when empty
    std::map<std::string, int> holders;  // address -> QVF_ADDRESS_CAMERA or _HOST
    int setResult = QVF_OK, commitResult = QVF_OK, changeResult = QVF_OK;
    uint32_t commitWaitMs = 0;
    // The address a camera takes after it was sent DHCP use.
    std::string dhcpLease;

    // What the finder was asked, in order: "auth USER PASSWORD", "verify",
    // "search", "search ADAPTER", "set", "commit", ...
    std::vector<std::string> calls;
    std::vector<_QVFCamInfo> sent;

    // Camera i (from 0) has hardware address 02:00:00:00:00:0(i+1), address
    // 198.51.100.(i+1) unless given, web port 80 and flags1 0x02.
    static _QVFCamInfo InfoOf(size_t i, const FakeCamera& camera)
    {
        _QVFCamInfo info = {};
        info.header = {QVF_SETTINGS_VERSION, QVF_CAMINFO_BODY_SIZE};
        CopyText(info.modelName, camera.model);
        CopyText(info.cameraName, camera.name);
        info.macAddress = MacOf(i);
        CopyText(info.ipAddress, camera.ip.empty() ? "198.51.100." + std::to_string(i + 1) : camera.ip);
        CopyText(info.subnetMask, "255.255.255.0");
        CopyText(info.dns2, "203.0.113.53");
        info.dhcpEnabled = camera.dhcp ? 1 : 0;
        info.webPort = 80;
        info.flags1 = 0x02;
        return info;
    }
    static MAC_ADDR MacOf(size_t i) { return {{0x02, 0, 0, 0, 0, static_cast<unsigned char>(i + 1)}}; }

    // Searches wait in FinderSearch until Release().
    void Hold()
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = true;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = false;
        changed.notify_all();
    }

    size_t LiveHandles()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return live.size();
    }
    bool ReleasedInUse()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return destroyedInUse;
    }
    int MostSearchesAtOnce()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return mostAtOnce;
    }
    // Waits until a search has begun.
    void WaitForSearch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return searching > 0; });
    }

    QVFFinderHandle CreateFinder() override
    {
        if (createFails) return nullptr;
        std::lock_guard<std::mutex> lock(mutex);
        auto handle = reinterpret_cast<QVFFinderHandle>(++made);
        live.insert(handle);
        return handle;
    }
    void DestroyFinder(QVFFinderHandle hFinder) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (inUse.count(hFinder)) destroyedInUse = true;
        live.erase(hFinder);
    }
    int FinderSearch(QVFFinderHandle hFinder) override
    {
        calls.push_back("search");
        // The request, then each camera as it is listed.
        if (progress) {
            progress(0, 1, progressData);
            for (size_t i = 0; i < cameras.size(); ++i) progress(static_cast<int>(i + 1), 1, progressData);
        }
        std::unique_lock<std::mutex> lock(mutex);
        inUse.insert(hFinder);
        mostAtOnce = std::max(mostAtOnce, ++searching);
        changed.notify_all();
        changed.wait(lock, [&] { return !held; });
        --searching;
        inUse.erase(hFinder);
        return searchResult;
    }
    int FinderSearchAdapter(QVFFinderHandle, const std::string& name) override
    {
        calls.push_back("search " + name);
        return searchResult;
    }
    int SetSearchProgress(QVFFinderHandle, QVFSearchProgress callback, void* data) override
    {
        progress = callback;
        progressData = data;
        return 0;
    }
    int GetSearchLostAnswers(QVFFinderHandle, unsigned& lost) override
    {
        lost = lostAnswers;
        return 0;
    }
    int GetCameraNum(QVFFinderHandle) override { return static_cast<int>(cameras.size()); }
    int GetCameraInfo(QVFFinderHandle, int index, _QVFCamInfo& info) override
    {
        const FakeCamera& camera = cameras.at(static_cast<size_t>(index));
        if (!camera.answersRefresh) return -1;
        info = InfoOf(static_cast<size_t>(index), camera);
        return 0;
    }
    int FindCameraIdxByMAC(QVFFinderHandle, const MAC_ADDR& mac) override
    {
        for (size_t i = 0; i < cameras.size(); ++i) {
            if (std::memcmp(MacOf(i).addr, mac.addr, sizeof mac.addr) == 0) return static_cast<int>(i);
        }
        return -1;
    }
    int GetCameraAdapter(QVFFinderHandle, int, _QVFAdapterInfo& info) override
    {
        if (!adapterKnown) return -1;
        info = adapter;
        return 0;
    }
    int CheckAddress(QVFFinderHandle, int, const std::string& address, int& holder) override
    {
        calls.push_back("check " + address);
        const auto held = holders.find(address);
        holder = held == holders.end() ? QVF_ADDRESS_FREE : held->second;
        return 0;
    }
    int SetFinderCamAuth(QVFFinderHandle, int index, const char* user, const char* password) override
    {
        calls.push_back(std::string("auth ") + (user ? user : "(none)") + " " + (password ? password : "(none)"));
        credentials[index] = {user ? user : "", password ? password : ""};
        return 0;
    }
    int VerifyAuth(QVFFinderHandle, int index) override
    {
        calls.push_back("verify");
        const FakeCamera& camera = cameras.at(static_cast<size_t>(index));
        if (!camera.password) return verifyResult;
        const auto& [user, password] = credentials[index];
        return user == "admin" && password == *camera.password ? QVF_OK : QVF_ERR_AUTH;
    }
    int ChangeAdminPassword(QVFFinderHandle, int index, const char* password, _QVFFinderResult&) override
    {
        calls.push_back(std::string("change ") + password);
        if (changeResult != QVF_OK) return changeResult;
        cameras.at(static_cast<size_t>(index)).password = password;
        return QVF_OK;
    }
    int DHCPDiscover(QVFFinderHandle, int, std::string& server) override
    {
        server = dhcpServer;
        return dhcpServer.empty() ? QVF_ERR_NOTHING : QVF_OK;
    }
    int GetFreeIP(QVFFinderHandle, int, std::string& address) override
    {
        address = freeAddress;
        return freeAddress.empty() ? QVF_ERR_NOTHING : QVF_OK;
    }
    int SetCameraInfo(QVFFinderHandle, int index, _QVFCamInfo& info, _QVFFinderResult&) override
    {
        calls.push_back("set");
        sent.push_back(info);
        if (setResult != QVF_OK) return setResult;
        FakeCamera& camera = cameras.at(static_cast<size_t>(index));
        camera.ip = info.dhcpEnabled ? dhcpLease : std::string(info.ipAddress);
        return QVF_OK;
    }
    int CommitSettings(QVFFinderHandle, int, _QVFFinderResult& result) override
    {
        calls.push_back("commit");
        // Little-endian, as the library writes it.
        auto* wait = reinterpret_cast<unsigned char*>(&result.waitTime);
        for (int i = 0; i < 4; ++i) wait[i] = static_cast<unsigned char>(commitWaitMs >> (8 * i));
        return commitResult;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    int searching = 0;
    int mostAtOnce = 0;
    uintptr_t made = 0;
    std::set<QVFFinderHandle> live, inUse;
    std::map<int, std::pair<std::string, std::string>> credentials;  // held, by camera index
    bool destroyedInUse = false;
};
