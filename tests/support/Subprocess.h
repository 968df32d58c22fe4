// Programs the tests start: run to their end with their output and a time
// limit, on a terminal that answers their prompts, or in the background
// until the test is done with them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A program to start and where.
struct Command {
    Command() = default;
    Command(std::vector<std::string> args, std::string netns = {},
            std::optional<std::vector<std::string>> environment = std::nullopt)
        : args(std::move(args)), netns(std::move(netns)), environment(std::move(environment))
    {
    }

    std::vector<std::string> args;
    // A network namespace to run it in (through `ip netns exec`), or none.
    std::string netns;
    // Its whole environment, "NAME=value" each; the test's own when unset.
    std::optional<std::vector<std::string>> environment;
};

// How a program ended and what it wrote.
struct ProcessResult {
    int status = -1;        // exit status, or 128 + signal
    std::string out;        // standard output (and error when merged)
    std::string err;        // standard error
    double seconds = 0;     // how long it ran
    bool timedOut = false;  // killed at the time limit
};

struct RunOptions {
    // Fed to standard input, which then closes; /dev/null when empty.
    std::string input;
    // Standard error into `out` as written, interleaved with the output.
    bool mergeErrors = false;
    // Killed after this. Long enough for a tool that sits out a silent
    // camera's retries, short of ctest's limit for the test.
    std::chrono::milliseconds timeout = std::chrono::seconds(90);
};

// Runs `command` to its end, or to the time limit, which kills it.
ProcessResult RunCommand(const Command& command, const RunOptions& options = {});

// A prompt a program writes and the line to type when it shows.
using PromptAnswer = std::pair<std::string, std::string>;

// Runs `command` on a fresh terminal, its controlling one as at a login,
// answering the prompts in turn; `out` is everything the terminal showed.
ProcessResult RunOnTerminal(const Command& command, const std::vector<PromptAnswer>& answers,
                            std::chrono::milliseconds timeout = std::chrono::seconds(90));

// A pipe whose two ends close with it; neither is inherited by a program
// unless handed over as one of its streams.
class Pipe {
public:
    Pipe();
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int ReadEnd() const { return fds[0]; }
    int WriteEnd() const { return fds[1]; }
    void CloseRead();
    void CloseWrite();

    // Reads until `text` has come, the other end has closed or `timeout`
    // has passed; returns everything read.
    std::string ReadUntil(const std::string& text, std::chrono::milliseconds timeout);
    // Whether a read found the other end closed.
    bool WriterClosed() const { return writerClosed; }

private:
    int fds[2] = {-1, -1};
    bool writerClosed = false;
};

// What a background program's streams are; -1 keeps the default.
struct ChildStreams {
    int in = -1;   // standard input; /dev/null by default
    int out = -1;  // standard output; the test's own by default
    int err = -1;  // standard error; the test's own by default
    // Standard output and error appended to this file, if named.
    std::string logFile;
    // Handed over as descriptor 3 (a program told to write there).
    int fd3 = -1;
    // A session of its own rather than only a process group: a Ctrl-C or
    // a kill of the test's session leaves it alone.
    bool ownSession = false;
};

// A program started in the background, in a process group of its own so
// that the helpers it starts go with it; killed and reaped when the object
// goes.
class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(const Command& command, const ChildStreams& streams = {});
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    bool Started() const { return pid > 0; }

    // The exit status (128 + signal when killed), or nothing if it still
    // runs after `timeout`. What it left behind in its group is killed
    // once it ends.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    // The same however long it takes.
    int WaitForExit();
    // Sends `signal` to its process group, as a terminal sends Ctrl-C.
    void Signal(int signal);
    // Asks it to end (SIGTERM), kills it if it has not after `grace`, and
    // returns its exit status.
    int Stop(std::chrono::milliseconds grace);
    void Kill();

private:
    pid_t pid = -1;
    std::optional<int> status;
};
