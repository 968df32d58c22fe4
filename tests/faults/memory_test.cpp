// Memory over repeated searches: handle after handle searches a LAN of many
// cameras and asks each of them for its information, and once the first
// rounds have sized the heap, resident memory, mapped memory and the number
// of mappings stay where they were.
#include <fstream>
#include <string>

#include "WireTest.h"

namespace {

constexpr int kCameras = 200;
// The first rounds let the allocator settle: the first large block freed
// raises the threshold under which blocks come from the heap, so the
// second round grows the heap once.
constexpr int kSettlingRounds = 2;
constexpr int kMeasuredRounds = 2;
// A packet buffer is 64 KiB of address space and a page or two of memory.
constexpr long kPacketBufferKiB = 64;
constexpr long kResidentSlackKiB = 256;  // pages of the heap touched late

struct Footprint {
    long residentKiB = 0;
    long mappedKiB = 0;
    int mappings = 0;
};

Footprint Measure()
{
    Footprint now;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            now.residentKiB = std::stol(line.substr(6));
        if (line.rfind("VmSize:", 0) == 0)
            now.mappedKiB = std::stol(line.substr(7));
    }
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        ++now.mappings;
    return now;
}

class Memory : public WireTest {
protected:
    void SetUp() override
    {
#ifdef __SANITIZE_ADDRESS__
        GTEST_SKIP() << "the sanitizer's allocator holds freed memory back by design";
#endif
        WireTest::SetUp();
        // A line per request is of no use here, and capturing it costs memory.
        QVFSetLogHandler([](const char*, void*) {}, nullptr);
    }
    void TearDown() override
    {
        QVFSetLogHandler(nullptr, nullptr);
        WireTest::TearDown();
    }
};

// One round as the wizard runs it: a new handle, a search, each camera's
// information read afresh from the camera, the handle released.
void SearchAndAskEveryCamera()
{
    QVFFinderHandle finder = QVFCreateFinder();
    ASSERT_EQ(QVFFinderSearch(finder, 0), 0);
    EXPECT_EQ(QVFGetCameraNum(finder), kCameras);
    for (int i = 0; i < QVFGetCameraNum(finder); ++i) {
        _QVFCamInfo info;
        uint32_t size = sizeof info;
        EXPECT_EQ(QVFGetCameraInfo(finder, i, &info.header, &size), 0) << "camera " << i;
    }
    QVFDestroyFinder(finder);
}

TEST_F(Memory, RepeatedSearchesWithCommandsToManyCamerasKeepMemoryFlat)
{
    StartConfig({{"generate",
                  {{"count", kCameras}, {"macBase", "00:11:22:77:00:01"}, {"ipBase", "192.0.2.20"}}}});
    for (int round = 0; round < kSettlingRounds; ++round)
        ASSERT_NO_FATAL_FAILURE(SearchAndAskEveryCamera());
    const Footprint before = Measure();
    for (int round = 0; round < kMeasuredRounds; ++round)
        ASSERT_NO_FATAL_FAILURE(SearchAndAskEveryCamera());
    const Footprint after = Measure();

    EXPECT_LE(after.mappings, before.mappings);
    EXPECT_LT(after.mappedKiB - before.mappedKiB, kPacketBufferKiB)
        << "KiB mapped before " << before.mappedKiB << ", after " << after.mappedKiB;
    EXPECT_LT(after.residentKiB - before.residentKiB, kResidentSlackKiB)
        << "KiB resident before " << before.residentKiB << ", after " << after.residentKiB;
}

}  // namespace
