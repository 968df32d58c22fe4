// The tests' runner on its own, where a fault would otherwise only show as
// a hung or silently cut test: the time limit, input larger than a pipe
// holds, the streams apart or together, and stopping a program that will
// not stop.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Subprocess.h"

using namespace std::chrono_literals;

namespace {

TEST(RunCommand, TimeLimitKillsTheProgramAndSaysSo)
{
    RunOptions options;
    options.timeout = 200ms;
    const ProcessResult result = RunCommand(Command({"sleep", "10"}), options);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.status, 128 + 9);
    EXPECT_LT(result.seconds, 2.0);
}

TEST(RunCommand, InputLargerThanAPipeHoldsComesBackWhole)
{
    // cat writes while it is still being fed: feeding all before reading
    // would block for good.
    RunOptions options;
    for (int i = 0; options.input.size() < (1u << 20); ++i)
        options.input += std::to_string(i) + "\n";
    const ProcessResult result = RunCommand(Command({"cat"}), options);
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.out, options.input);
}

TEST(RunCommand, ErrorsApartOrInterleavedWithTheOutput)
{
    const Command command({"/bin/sh", "-c", "echo one; echo two >&2; echo three; exit 3"});
    const ProcessResult apart = RunCommand(command);
    EXPECT_EQ(apart.status, 3);
    EXPECT_EQ(apart.out, "one\nthree\n");
    EXPECT_EQ(apart.err, "two\n");

    RunOptions merged;
    merged.mergeErrors = true;
    const ProcessResult together = RunCommand(command, merged);
    EXPECT_EQ(together.out, "one\ntwo\nthree\n");
    EXPECT_EQ(together.err, "");
}

TEST(ChildProcess, StopAsksThenKillsAfterTheGrace)
{
    ChildProcess polite(Command({"sleep", "10"}));
    EXPECT_EQ(polite.Stop(2s), 128 + 15);

    // The shell and its sleep ignore SIGTERM; both go with the group.
    Pipe ready;
    ChildStreams streams;
    streams.out = ready.WriteEnd();
    ChildProcess stubborn(Command({"/bin/sh", "-c", "trap '' TERM; echo ready; sleep 10"}), streams);
    ready.CloseWrite();
    ASSERT_EQ(ready.ReadUntil("ready\n", 5s), "ready\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(stubborn.Stop(300ms), 128 + 9);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // No one holds the pipe's write end any more: the sleep went too.
    EXPECT_EQ(ready.ReadUntil("never", 2s), "");
    EXPECT_TRUE(ready.WriterClosed());
}

}  // namespace
