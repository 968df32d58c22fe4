// The longest a command holds its caller after the camera's answer: any
// host that saw the request could announce a wait of weeks, and the call
// still ends at five minutes. A program of its own, for its five minutes.
#include <chrono>
#include <string>

#include "ChildCall.h"
#include "WireTest.h"

namespace {

class LongWait : public FinderTest {};

constexpr double kCapSeconds = 300;
constexpr double kSlackSeconds = 10;  // the exchange before the wait, a busy machine

TEST_F(LongWait, WaitAnnouncedBeyondFiveMinutesEndsAtFiveMinutes)
{
    json camera = Camera(kMac, "Forged", "192.0.2.101");
    camera["commands"] = {{"0xAA", {{"body", HexWords({0, 0, 4000000000u, 0})}}}};  // 46 days
    FindCamera(camera);

    // The call runs in a child, which can be ended should it wait on.
    const auto start = std::chrono::steady_clock::now();
    ChildCall call([&] { return QVFResetCamera(finder, 0, nullptr, 0) == 0 ? 0 : 1; });
    const int status = call.Wait(std::chrono::seconds(static_cast<int>(kCapSeconds + kSlackSeconds)));
    const double took = SecondsSince(start);
    const std::string& printed = call.Printed();
    const bool ended = status != -1;

    ASSERT_TRUE(ended) << "still waiting after " << took << " s: " << printed;
    EXPECT_EQ(status, 0) << printed;
    EXPECT_EQ(CountLines(printed, "Camera asked to wait 4000000000 ms; waiting 300000 ms"), 1)
        << printed;
    EXPECT_GE(took, kCapSeconds);
    EXPECT_LE(took, kCapSeconds + kSlackSeconds);
}

}  // namespace
