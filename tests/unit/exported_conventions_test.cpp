// The argument checks every exported function shares: pointers first and
// silently, then the handle with its one diagnostic line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QVFLANFinderLib.h"

namespace {

// One row for each exported function. The two lambdas hold its arguments, so one loop can check
// functions with quite different signatures.
struct Call {
    const char* name;
    std::function<int()> withNullPointer;  // handle null too; empty if none applies
    std::function<int()> withNullHandle;
    // What the function answers for a null handle: 0 for the two that return a number of cameras
    // or adapters, -1 for the rest.
    int nullHandleResult;
};

// Runs the call with standard output captured. The printed text is returned and the call's own
// result goes through the pointer, so one run serves both checks.
std::string Printed(const std::function<int()>& call, int* result)
{
    // Text still waiting in the stdio buffer would otherwise be written after the switch and be
    // counted as output of this call.
    fflush(stdout);
    testing::internal::CaptureStdout();
    *result = call();
    // The line of the call may still be buffered; it has to reach the capture before the capture
    // is read.
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Each function with a pointer to check is called twice. The first call has a null pointer and a
// null handle, the second has good pointers and a null handle. The locals exist to make the second
// call wrong in its handle alone.
TEST(ExportedConventions, NullPointerIsMinusThreeBeforeTheHandleIsLookedAt)
{
    _QVFCamInfo info = {};
    // The record functions take a pointer to the common header, not to the full record, so one
    // header can be passed to camera, network and date calls alike.
    _QVFCamSettings* record = &info.header;
    // Size arguments are passed by pointer in the reading calls, so the size itself needs a
    // variable whose address can be given.
    uint32_t size = sizeof info;
    MAC_ADDR mac = {};
    unsigned short codes[4];
    int count = 4;
    _QVFCamNetwork network;
    char text[16];
    short textSize = sizeof text;
    _QVFWirelessSettings wireless = {};
    // The wireless calls get the header of a wireless record instead, again through the common
    // header type.
    _QVFCamSettings* wirelessRecord = &wireless.header;
    _QVFWirelessSiteSurInfo station;
    _QVFWirelessAssociatedStatus association;
    _QVFCamNetworkStatus status;
    char url[8];
    short length = sizeof url;
    int value = 0;
    // An address from the range reserved for documentation; the calls end at the handle check, so
    // it is not contacted.
    const char* names[] = {"192.0.2.1"};
    unsigned int lost = 0;
    _QVFAdapterInfo adapter;

    // A row that starts with nullptr has no pointer check giving -3. This does not mean that the
    // function takes no pointer: QVFCommitSettings gets a null result pointer here and still
    // answers -1 for the handle, so that pointer may be null. In QVFFinderSearchAdapterList an
    // adapter count of 0 is treated like a null pointer: names with count 0 gives -3, the same
    // names with count 1 gets as far as the handle. QVFFindCameraIdxByMAC has no such row because
    // a null address gives -1 there, which the next test checks.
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
        {"QVFGetWireless", [&] { return QVFGetWireless(nullptr, 0, nullptr, &size); },
         [&] { return QVFGetWireless(nullptr, 0, wirelessRecord, &size); }, -1},
        {"QVFSetWireless", [] { return QVFSetWireless(nullptr, 0, nullptr, 276, nullptr, 1); },
         [&] { return QVFSetWireless(nullptr, 0, wirelessRecord, 276, nullptr, 1); }, -1},
        {"QVFGetSimpleWireless", [&] { return QVFGetSimpleWireless(nullptr, 0, nullptr, &size); },
         [&] { return QVFGetSimpleWireless(nullptr, 0, wirelessRecord, &size); }, -1},
        {"QVFSetSimpleWireless",
         [] { return QVFSetSimpleWireless(nullptr, 0, nullptr, 132, nullptr, 1); },
         [&] { return QVFSetSimpleWireless(nullptr, 0, wirelessRecord, 132, nullptr, 1); }, -1},
        {"QVFGetWirelessCapability",
         [&] { return QVFGetWirelessCapability(nullptr, 0, nullptr, &size); },
         [&] { return QVFGetWirelessCapability(nullptr, 0, wirelessRecord, &size); }, -1},
        {"QVFInitWirelessSiteSurvey", nullptr,
         [] { return QVFInitWirelessSiteSurvey(nullptr, 0, nullptr, 1); }, -1},
        {"QVFGetWirelessSiteSurInfo",
         [&] { return QVFGetWirelessSiteSurInfo(nullptr, 0, &station, nullptr); },
         [&] { return QVFGetWirelessSiteSurInfo(nullptr, 0, &station, &count); }, -1},
        {"QVFGetWirelessAssociatedStatus",
         [&] { return QVFGetWirelessAssociatedStatus(nullptr, 0, nullptr, &size); },
         [&] { return QVFGetWirelessAssociatedStatus(nullptr, 0, &association, &size); }, -1},
        {"QVFQueryNetworkStatus", [] { return QVFQueryNetworkStatus(nullptr, 0, nullptr); },
         [&] { return QVFQueryNetworkStatus(nullptr, 0, &status); }, -1},
        {"QVFQueryTilvoURL", [&] { return QVFQueryTilvoURL(nullptr, 0, url, nullptr); },
         [&] { return QVFQueryTilvoURL(nullptr, 0, url, &length); }, -1},
        {"QVFGetTilvoEnabled", [] { return QVFGetTilvoEnabled(nullptr, 0, nullptr); },
         [&] { return QVFGetTilvoEnabled(nullptr, 0, &value); }, -1},
        {"QVFTilvoQueryProcState",
         [&] { return QVFTilvoQueryProcState(nullptr, 0, &value, &value, nullptr); },
         [&] { return QVFTilvoQueryProcState(nullptr, 0, &value, &value, &value); }, -1},
        {"QVFEnableTilvo", nullptr, [] { return QVFEnableTilvo(nullptr, 0, 1, nullptr, 1); }, -1},
        {"QVFDHCPDiscover", [&] { return QVFDHCPDiscover(nullptr, 0, text, nullptr); },
         [&] { return QVFDHCPDiscover(nullptr, 0, text, &textSize); }, -1},
        {"QVFGetFreeIP", [&] { return QVFGetFreeIP(nullptr, 0, nullptr, &textSize); },
         [&] { return QVFGetFreeIP(nullptr, 0, text, &textSize); }, -1},
        {"QVFFindCameraIdxByMAC", nullptr, [&] { return QVFFindCameraIdxByMAC(nullptr, &mac); }, -1},
        {"QVFFinderSearchAdapters", nullptr, [] { return QVFFinderSearchAdapters(nullptr); }, -1},
        {"QVFFinderSearchAdapter", [] { return QVFFinderSearchAdapter(nullptr, nullptr); },
         [] { return QVFFinderSearchAdapter(nullptr, "eth0"); }, -1},
        {"QVFFinderSearchAdapterList", [&] { return QVFFinderSearchAdapterList(nullptr, names, 0); },
         [&] { return QVFFinderSearchAdapterList(nullptr, names, 1); }, -1},
        {"QVFGetSearchLostAnswers", [] { return QVFGetSearchLostAnswers(nullptr, nullptr); },
         [&] { return QVFGetSearchLostAnswers(nullptr, &lost); }, -1},
        {"QVFSetSearchProgress", nullptr, [] { return QVFSetSearchProgress(nullptr, nullptr, nullptr); },
         -1},
        {"QVFGetAdapterNum", nullptr, [] { return QVFGetAdapterNum(nullptr); }, 0},
        {"QVFGetAdapterInfo", [] { return QVFGetAdapterInfo(nullptr, 0, nullptr); },
         [&] { return QVFGetAdapterInfo(nullptr, 0, &adapter); }, -1},
        {"QVFGetCameraAdapter", [] { return QVFGetCameraAdapter(nullptr, 0, nullptr); },
         [&] { return QVFGetCameraAdapter(nullptr, 0, &adapter); }, -1},
        {"QVFCheckAddress", [&] { return QVFCheckAddress(nullptr, 0, "192.0.2.1", nullptr); },
         [&] { return QVFCheckAddress(nullptr, 0, "192.0.2.1", &value); }, -1},
        {"QVFCheckAddresses", [&] { return QVFCheckAddresses(nullptr, 0, names, 1, nullptr); },
         [&] { return QVFCheckAddresses(nullptr, 0, names, 1, &value); }, -1},
    };

    // The name is added to each message, since the failing line is the same for the whole table.
    for (const Call& call : calls) {
        int result = 0;
        // A std::function made from nullptr is empty and tests false; calling it would throw
        // std::bad_function_call.
        if (call.withNullPointer) {
            // This is what proves the order. The handle is null too, so a function that looked at
            // it first would print the line and return -1 instead of -3.
            EXPECT_EQ(Printed(call.withNullPointer, &result), "") << call.name;
            EXPECT_EQ(result, -3) << call.name;
        }
        // The whole output is compared, with its line end, so a second line or added detail fails
        // as well as a missing one.
        EXPECT_EQ(Printed(call.withNullHandle, &result), "QVF Lib: Error of parameter!\n")
            << call.name;
        EXPECT_EQ(result, call.nullHandleResult) << call.name;
    }
}

// The two exceptions to the table: a null address is answered with -1 instead of -3, still
// silently, and destroying a null handle is accepted without a line.
TEST(ExportedConventions, NullAddressAndNullHandleNeedNoLine)
{
    int result = 0;
    // Both arguments are null, so the empty output shows that the address is checked before the
    // handle.
    EXPECT_EQ(Printed([] { return QVFFindCameraIdxByMAC(nullptr, nullptr); }, &result), "");
    EXPECT_EQ(result, -1);
    // The added return 0 fits the call into std::function<int()>; there is no result to check,
    // just the silence.
    EXPECT_EQ(Printed([] { QVFDestroyFinder(nullptr); return 0; }, &result), "");
}

// With a good handle and an empty registry, index 0 is already past the end, so the per-camera
// calls below must fail on the index.
TEST(ExportedConventions, FreshFinderHasNoCameras)
{
    QVFFinderHandle finder = QVFCreateFinder();
    // ASSERT leaves the test at once, so the calls below are not made with a null handle, whose -1
    // would look like the expected answer.
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(QVFGetCameraNum(finder), 0);
    _QVFCamInfo info;
    uint32_t size = sizeof info;
    // Pointers, size and handle are good here, which leaves the missing camera as the reason for
    // -1.
    EXPECT_EQ(QVFGetCameraInfoL(finder, 0, &info.header, &size), -1);
    EXPECT_EQ(QVFSetFinderCamAuth(finder, 0, "u", "p"), -1);
    // Three different non-zero marks, so that a result record cleared or filled by the call would
    // show.
    _QVFFinderResult result = {1, 2, 3};
    EXPECT_EQ(QVFCommitSettings(finder, 0, &result, 0), -1);
    EXPECT_EQ(result.failureCode, 1);  // untouched: no such camera
    // The handle is valid, so this -1 is not the null-handle answer of the table above.
    EXPECT_EQ(QVFFinderSearch(finder, 7), -1);
    // The test owns the handle from QVFCreateFinder and has to give it back itself.
    QVFDestroyFinder(finder);
}

// A failed call must leave the caller's variables as they were. Each output therefore starts with
// a value that a write would be likely to change, and is compared again after the call.
TEST(ExportedConventions, WirelessAndTilvoCallsForAMissingCameraWriteNothing)
{
    QVFFinderHandle finder = QVFCreateFinder();
    ASSERT_NE(finder, nullptr);
    _QVFWirelessSettings settings = {};
    uint32_t size = 0;  // too small, but the missing camera is found first
    EXPECT_EQ(QVFGetWireless(finder, 0, &settings.header, &size), -1);
    EXPECT_EQ(QVFGetWirelessCapability(finder, 0, &settings.header, &size), -1);
    // Had the size been looked at first, the two calls could have reported the needed size here;
    // it stays 0.
    EXPECT_EQ(size, 0u);
    _QVFWirelessSiteSurInfo station;
    // Room for one station goes in. An unchanged 1 after the call means that the count was not
    // replaced by a number of stations found.
    int count = 1;
    EXPECT_EQ(QVFGetWirelessSiteSurInfo(finder, 0, &station, &count), -1);
    EXPECT_EQ(count, 1);
    // 42 is neither 0 nor 1, so storing either of the usual on and off values would be noticed.
    int enabled = 42;
    EXPECT_EQ(QVFGetTilvoEnabled(finder, 0, &enabled), -1);
    EXPECT_EQ(enabled, 42);
    // The result pointer is given this time, unlike in the table, to show that it is left alone
    // when the camera does not exist.
    _QVFFinderResult result = {1, 2, 3};
    EXPECT_EQ(QVFEnableTilvo(finder, 0, 1, &result, 0), -1);
    EXPECT_EQ(result.failureCode, 1);  // untouched: no such camera
    QVFDestroyFinder(finder);
}

}  // namespace
