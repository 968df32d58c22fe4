// The longest a command holds its caller after the camera's answer: any
// host that saw the request could announce a wait of weeks, and the call
// still ends at five minutes. A program of its own, for its five minutes.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "WireTest.h"

namespace {

class LongWait : public FinderTest {};

constexpr double kCapSeconds = 300;
constexpr double kSlackSeconds = 10;  // the exchange before the wait, a busy machine

// Reads what `fd` brings until its writer has closed it (true) or
// `seconds` have passed since `start` (false).
bool ReadToTheEnd(int fd, std::chrono::steady_clock::time_point start, double seconds,
                  std::string* text)
{
    char buffer[4096];
    for (;;) {
        const double left = seconds - SecondsSince(start);
        if (left <= 0)
            return false;
        pollfd pfd = {fd, POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(left * 1000) + 1) != 1)
            continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return true;
        text->append(buffer, static_cast<size_t>(got));
    }
}

TEST_F(LongWait, WaitAnnouncedBeyondFiveMinutesEndsAtFiveMinutes)
{
    json camera = Camera(kMac, "Forged", "192.0.2.101");
    camera["commands"] = {{"0xAA", {{"body", HexWords({0, 0, 4000000000u, 0})}}}};  // 46 days
    FindCamera(camera);

    // The call runs in a child, which can be ended should it wait on.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        setvbuf(stdout, nullptr, _IONBF, 0);  // each line as it is made
        const int result = QVFResetCamera(finder, 0, nullptr, 0);
        fflush(stdout);
        _exit(result == 0 ? 0 : 1);
    }
    close(ends[1]);
    std::string printed;
    const bool ended = ReadToTheEnd(ends[0], start, kCapSeconds + kSlackSeconds, &printed);
    const double took = SecondsSince(start);
    close(ends[0]);
    if (!ended)
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    ASSERT_TRUE(ended) << "still waiting after " << took << " s: " << printed;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed;
    EXPECT_EQ(CountLines(printed, "Camera asked to wait 4000000000 ms; waiting 300000 ms"), 1)
        << printed;
    EXPECT_GE(took, kCapSeconds);
    EXPECT_LE(took, kCapSeconds + kSlackSeconds);
}

}  // namespace
