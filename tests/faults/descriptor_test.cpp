// The library in a process that already holds more than 1024 descriptors:
// its sockets get numbers past what a fixed-size descriptor set can hold,
// and searches, commands and receives still work.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

#include "WireTest.h"

namespace {

class ManyDescriptors : public FinderTest {
protected:
    void SetUp() override
    {
        FinderTest::SetUp();
        rlimit limit;
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
        ASSERT_GE(limit.rlim_cur, rlim_t(2048)) << "the hard limit leaves no room for the test";
        while (held.size() < 1100) {
            int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            held.push_back(fd);
        }
        ASSERT_GT(held.back(), 1024);
    }
    void TearDown() override
    {
        for (int fd : held)
            close(fd);
        FinderTest::TearDown();
    }

    std::vector<int> held;
};

TEST_F(ManyDescriptors, SearchAndCommandsWork)
{
    json camera = Camera(kMac, "Crowded", "192.0.2.101");
    camera["commands"] = {{"0xC0", {{"body", HexWords({0, 5, 0, 0})}}}};
    FindCamera(camera);

    _QVFFinderResult result = {};
    EXPECT_EQ(QVFCommitSettings(finder, 0, &result, 1), 0);
    EXPECT_EQ(result.resultValue, 5);
    _QVFCamInfo info = {};
    uint32_t size = sizeof info;
    ASSERT_EQ(QVFGetCameraInfo(finder, 0, &info.header, &size), 0);
    EXPECT_STREQ(info.cameraName, "Crowded");

    // The next descriptor, which the library's sockets were given too, is
    // past 1024.
    int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GT(probe, 1024);
    close(probe);
}

}  // namespace
