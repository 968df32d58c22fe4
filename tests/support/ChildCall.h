// A function of a test run in a child process of its own, for what the
// test must not do itself: wait without end, or run without root's
// privileges as a desktop user would. The child starts with the test's
// memory as it was at the fork, the finder handle included; what it prints
// on standard output comes back through a pipe.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

#include "Subprocess.h"

class ChildCall {
public:
    enum class As { Test, DesktopUser };  // the user nobody, without root's privileges

    // Starts `body` in the child; what it returns is the child's exit status.
    explicit ChildCall(const std::function<int()>& body, As as = As::Test);
    // Kills a child that still runs.
    ~ChildCall();
    ChildCall(const ChildCall&) = delete;
    ChildCall& operator=(const ChildCall&) = delete;

    // Reads what the child prints until `text` has come or `timeout` has
    // passed; everything it printed so far.
    const std::string& ReadUntil(const std::string& text, std::chrono::milliseconds timeout);
    // Whether the child still runs.
    bool Running();
    // Waits for the child to end, killing it after `timeout`: its exit
    // status, or -1 when it was killed or did not exit; Printed() then holds
    // everything it printed.
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(90));
    const std::string& Printed() const { return printed; }

private:
    // Reads what has come, waiting until `end` at most; false once nothing
    // more can come by then.
    bool ReadSome(std::chrono::steady_clock::time_point end);
    void Kill();

    Pipe output;
    bool closed = false;  // the child's end of the pipe
    pid_t child = -1;
    int status = -1;
    std::string printed;
};
