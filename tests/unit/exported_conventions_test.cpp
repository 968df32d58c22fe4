// The argument checks every exported function shares: pointers first and
// silently, then the handle with its one diagnostic line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QVFLANFinderLib.h"

namespace {

struct Call {
    const char* name;
    std::function<int()> withNullPointer;  // handle null too; empty if none applies
    std::function<int()> withNullHandle;
    int nullHandleResult;
};

std::string Printed(const std::function<int()>& call, int* result)
{
    fflush(stdout);
    testing::internal::CaptureStdout();
    *result = call();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(ExportedConventions, NullPointerIsMinusThreeBeforeTheHandleIsLookedAt)
{
    _QVFCamInfo info = {};
    _QVFCamSettings* record = &info.header;
    uint32_t size = sizeof info;
    MAC_ADDR mac = {};
    unsigned short codes[4];
    int count = 4;
    _QVFCamNetwork network;
    char text[16];

    const Call calls[] = {
        {"QVFFinderSearch", nullptr, [] { return QVFFinderSearch(nullptr, 0); }, -1},
        {"QVFGetCameraNum", nullptr, [] { return QVFGetCameraNum(nullptr); }, 0},
        {"QVFGetCameraInfo", [&] { return QVFGetCameraInfo(nullptr, 0, record, nullptr); },
         [&] { return QVFGetCameraInfo(nullptr, 0, record, &size); }, -1},
        {"QVFGetCameraInfoL", [&] { return QVFGetCameraInfoL(nullptr, 0, record, nullptr); },
         [&] { return QVFGetCameraInfoL(nullptr, 0, record, &size); }, -1},
        {"QVFGetCameraMAC", [] { return QVFGetCameraMAC(nullptr, 0, nullptr); },
         [&] { return QVFGetCameraMAC(nullptr, 0, &mac); }, -1},
        {"QVFSetFinderCamAuth", nullptr, [] { return QVFSetFinderCamAuth(nullptr, 0, "u", "p"); }, -1},
        {"QVFGetLANDAPOptionCmd", [&] { return QVFGetLANDAPOptionCmd(nullptr, 0, codes, nullptr); },
         [&] { return QVFGetLANDAPOptionCmd(nullptr, 0, codes, &count); }, -1},
        {"QVFGetCameraNetwork", [] { return QVFGetCameraNetwork(nullptr, 0, nullptr); },
         [&] { return QVFGetCameraNetwork(nullptr, 0, &network); }, -1},
        {"QVFSetCameraInfo", [] { return QVFSetCameraInfo(nullptr, 0, nullptr, 376, nullptr, 1); },
         [&] { return QVFSetCameraInfo(nullptr, 0, record, 376, nullptr, 1); }, -1},
        {"QVFChangeAdminPassword", nullptr,
         [] { return QVFChangeAdminPassword(nullptr, 0, "u", "p", nullptr, 1); }, -1},
        {"QVFFinderVerifyAuth", nullptr, [] { return QVFFinderVerifyAuth(nullptr, 0); }, -1},
        {"QVFCommitSettings", nullptr, [] { return QVFCommitSettings(nullptr, 0, nullptr, 1); }, -1},
        {"QVFResetCamera", nullptr, [] { return QVFResetCamera(nullptr, 0, nullptr, 1); }, -1},
        {"QVFFactoryResetCamera", nullptr,
         [] { return QVFFactoryResetCamera(nullptr, 0, nullptr, 1); }, -1},
        {"QVFGetAdvNetwork", [&] { return QVFGetAdvNetwork(nullptr, 0, nullptr, &size); },
         [&] { return QVFGetAdvNetwork(nullptr, 0, record, &size); }, -1},
        {"QVFSetAdvNetwork", [] { return QVFSetAdvNetwork(nullptr, 0, nullptr, 348, nullptr, 1); },
         [&] { return QVFSetAdvNetwork(nullptr, 0, record, 348, nullptr, 1); }, -1},
        {"QVFGetDDNSProvidersCount", [] { return QVFGetDDNSProvidersCount(nullptr, 0, nullptr); },
         [&] { return QVFGetDDNSProvidersCount(nullptr, 0, &count); }, -1},
        {"QVFGetDDNSProviderList", [] { return QVFGetDDNSProviderList(nullptr, 0, 0, nullptr, 8); },
         [&] { return QVFGetDDNSProviderList(nullptr, 0, 0, text, 8); }, -1},
        {"QVFGetCameraDatetime", [&] { return QVFGetCameraDatetime(nullptr, 0, nullptr, &size); },
         [&] { return QVFGetCameraDatetime(nullptr, 0, record, &size); }, -1},
        {"QVFSetCameraDatetime",
         [] { return QVFSetCameraDatetime(nullptr, 0, nullptr, 104, nullptr, 1); },
         [&] { return QVFSetCameraDatetime(nullptr, 0, record, 104, nullptr, 1); }, -1},
    };

    for (const Call& call : calls) {
        int result = 0;
        if (call.withNullPointer) {
            EXPECT_EQ(Printed(call.withNullPointer, &result), "") << call.name;
            EXPECT_EQ(result, -3) << call.name;
        }
        EXPECT_EQ(Printed(call.withNullHandle, &result), "QVF Lib: Error of parameter!\n")
            << call.name;
        EXPECT_EQ(result, call.nullHandleResult) << call.name;
    }
}

TEST(ExportedConventions, NullAddressAndNullHandleNeedNoLine)
{
    int result = 0;
    EXPECT_EQ(Printed([] { return QVFFindCameraIdxByMAC(nullptr, nullptr); }, &result), "");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Printed([] { QVFDestroyFinder(nullptr); return 0; }, &result), "");
}

TEST(ExportedConventions, FreshFinderHasNoCameras)
{
    QVFFinderHandle finder = QVFCreateFinder();
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(QVFGetCameraNum(finder), 0);
    _QVFCamInfo info;
    uint32_t size = sizeof info;
    EXPECT_EQ(QVFGetCameraInfoL(finder, 0, &info.header, &size), -1);
    EXPECT_EQ(QVFSetFinderCamAuth(finder, 0, "u", "p"), -1);
    _QVFFinderResult result = {1, 2, 3};
    EXPECT_EQ(QVFCommitSettings(finder, 0, &result, 0), -1);
    EXPECT_EQ(result.failureCode, 1);  // untouched: no such camera
    EXPECT_EQ(QVFFinderSearch(finder, 7), -1);
    QVFDestroyFinder(finder);
}

}  // namespace
