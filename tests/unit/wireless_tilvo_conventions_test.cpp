// The wireless, survey, status and Tilvo functions share the argument
// checks of every exported function: pointers first and silently, then the
// handle with its one diagnostic line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QVFLANFinderLib.h"

namespace {

// One function with its two calls. No expected result is stored, because each function listed here
// answers a null handle with -1. The unnamed namespace keeps this type apart from the differently
// built Call in exported_conventions_test.cpp.
struct Call {
    const char* name;
    std::function<int()> withNullPointer;  // handle null too; empty if none applies
    std::function<int()> withNullHandle;
};

// Gives back what the call printed and stores its return value in result, so text and value come
// from the same run.
std::string Printed(const std::function<int()>& call, int* result)
{
    // Empties the stdio buffer first, so earlier output is not taken for output of this call.
    fflush(stdout);
    testing::internal::CaptureStdout();
    *result = call();
    // Moves the call's own buffered text into the capture before it is read.
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// The first call of a row has both faults, the second just the null handle. Comparing the two
// shows which check comes first.
TEST(WirelessTilvoConventions, NullPointerIsMinusThreeAndNullHandleIsReported)
{
    _QVFWirelessSettings settings = {};
    // The wireless calls take the common header type, so one record serves reading, writing and
    // capability calls.
    _QVFCamSettings* record = &settings.header;
    // The full size of the record, so the size gives no reason of its own to fail.
    uint32_t size = sizeof settings;
    _QVFWirelessSiteSurInfo station;
    int count = 1;
    _QVFWirelessAssociatedStatus association;
    _QVFCamNetworkStatus status;
    char url[8];
    short length = sizeof url;
    int value = 0;

    // The two rows with nullptr in front, the survey start and QVFEnableTilvo, get a null result
    // pointer and still answer -1 for the handle, so that pointer is not one that gives -3. For
    // QVFTilvoQueryProcState just the last of its three outputs is null, which shows that one
    // missing output is enough.
    const Call calls[] = {
        {"QVFGetWireless", [&] { return QVFGetWireless(nullptr, 0, nullptr, &size); },
         [&] { return QVFGetWireless(nullptr, 0, record, &size); }},
        {"QVFSetWireless", [] { return QVFSetWireless(nullptr, 0, nullptr, 276, nullptr, 1); },
         [&] { return QVFSetWireless(nullptr, 0, record, 276, nullptr, 1); }},
        {"QVFGetSimpleWireless", [&] { return QVFGetSimpleWireless(nullptr, 0, nullptr, &size); },
         [&] { return QVFGetSimpleWireless(nullptr, 0, record, &size); }},
        {"QVFSetSimpleWireless",
         [] { return QVFSetSimpleWireless(nullptr, 0, nullptr, 132, nullptr, 1); },
         [&] { return QVFSetSimpleWireless(nullptr, 0, record, 132, nullptr, 1); }},
        {"QVFGetWirelessCapability",
         [&] { return QVFGetWirelessCapability(nullptr, 0, nullptr, &size); },
         [&] { return QVFGetWirelessCapability(nullptr, 0, record, &size); }},
        {"QVFInitWirelessSiteSurvey", nullptr,
         [] { return QVFInitWirelessSiteSurvey(nullptr, 0, nullptr, 1); }},
        {"QVFGetWirelessSiteSurInfo",
         [&] { return QVFGetWirelessSiteSurInfo(nullptr, 0, &station, nullptr); },
         [&] { return QVFGetWirelessSiteSurInfo(nullptr, 0, &station, &count); }},
        {"QVFGetWirelessAssociatedStatus",
         [&] { return QVFGetWirelessAssociatedStatus(nullptr, 0, nullptr, &size); },
         [&] { return QVFGetWirelessAssociatedStatus(nullptr, 0, &association, &size); }},
        {"QVFQueryNetworkStatus", [] { return QVFQueryNetworkStatus(nullptr, 0, nullptr); },
         [&] { return QVFQueryNetworkStatus(nullptr, 0, &status); }},
        {"QVFQueryTilvoURL", [&] { return QVFQueryTilvoURL(nullptr, 0, url, nullptr); },
         [&] { return QVFQueryTilvoURL(nullptr, 0, url, &length); }},
        {"QVFGetTilvoEnabled", [] { return QVFGetTilvoEnabled(nullptr, 0, nullptr); },
         [&] { return QVFGetTilvoEnabled(nullptr, 0, &value); }},
        {"QVFTilvoQueryProcState",
         [&] { return QVFTilvoQueryProcState(nullptr, 0, &value, &value, nullptr); },
         [&] { return QVFTilvoQueryProcState(nullptr, 0, &value, &value, &value); }},
        {"QVFEnableTilvo", nullptr, [] { return QVFEnableTilvo(nullptr, 0, 1, nullptr, 1); }},
    };

    for (const Call& call : calls) {
        int result = 0;
        // Skips the rows without a first call; an empty std::function throws when called.
        if (call.withNullPointer) {
            // Silence and -3 together show that the null handle in the same call was not reached.
            EXPECT_EQ(Printed(call.withNullPointer, &result), "") << call.name;
            EXPECT_EQ(result, -3) << call.name;
        }
        // Compared as a whole, so the line must appear exactly once.
        EXPECT_EQ(Printed(call.withNullHandle, &result), "QVF Lib: Error of parameter!\n")
            << call.name;
        EXPECT_EQ(result, -1) << call.name;
    }
}

// The handle is good and the registry empty, so index 0 names no camera. Outputs are given start
// values and compared afterwards to show that a failed call leaves them alone.
TEST(WirelessTilvoConventions, CameraIndexOutsideTheRegistryFailsAndWritesNothing)
{
    QVFFinderHandle finder = QVFCreateFinder();
    // Stops here on a null handle, which would also give -1 below and hide the case being tested.
    ASSERT_NE(finder, nullptr);
    _QVFWirelessSettings settings = {};
    uint32_t size = 0;  // too small, but the missing camera is found first
    EXPECT_EQ(QVFGetWireless(finder, 0, &settings.header, &size), -1);
    EXPECT_EQ(QVFGetWirelessCapability(finder, 0, &settings.header, &size), -1);
    // Still 0, so the needed size was not reported for a camera that does not exist.
    EXPECT_EQ(size, 0u);
    _QVFWirelessSiteSurInfo station;
    // The capacity passed in; it would change if the call stored a number of stations.
    int count = 1;
    EXPECT_EQ(QVFGetWirelessSiteSurInfo(finder, 0, &station, &count), -1);
    EXPECT_EQ(count, 1);
    // Neither 0 nor 1, so a stored flag of either kind would be seen.
    int enabled = 42;
    EXPECT_EQ(QVFGetTilvoEnabled(finder, 0, &enabled), -1);
    EXPECT_EQ(enabled, 42);
    // Three distinct marks, of which the failure code is compared after the call.
    _QVFFinderResult result = {1, 2, 3};
    EXPECT_EQ(QVFEnableTilvo(finder, 0, 1, &result, 0), -1);
    EXPECT_EQ(result.failureCode, 1);  // untouched: no such camera
    // Reached on failed EXPECTs too, since those let the test run on, so the finder is released.
    QVFDestroyFinder(finder);
}

}  // namespace
