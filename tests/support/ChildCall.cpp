// Running a test's function in a child process and reading what it prints.
#include "ChildCall.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kCouldNotDropPrivileges = 126;

}  // namespace

ChildCall::ChildCall(const std::function<int()>& body, As as)
{
    // Nothing the test has printed yet is printed twice.
    std::fflush(stdout);
    child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        dup2(output.WriteEnd(), STDOUT_FILENO);
        // Standard output now holds the write end, so both original descriptors can go.
        output.CloseRead();
        output.CloseWrite();
        // Unbuffered, so that what body() prints reaches ReadUntil() at once, even when the child
        // then blocks or is killed.
        setvbuf(stdout, nullptr, _IONBF, 0);
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (as == As::DesktopUser &&
            (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(kCouldNotDropPrivileges);
        int result = body();
        std::fflush(stdout);
        // _exit() skips the exit handlers and static destructors inherited from the test. Only the
        // low eight bits survive, so -1 arrives as 255.
        _exit(result & 0xFF);
    }
    // If the parent kept its write end, read() would not report the end of the output and Wait()
    // would run into its timeout.
    output.CloseWrite();
}

ChildCall::~ChildCall()
{
    Kill();
}

const std::string& ChildCall::ReadUntil(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (printed.find(text) == std::string::npos && ReadSome(end)) {
    }
    return printed;
}

bool ChildCall::ReadSome(std::chrono::steady_clock::time_point end)
{
    if (closed)
        return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // poll() takes a negative timeout as no limit, so a passed deadline must stop here.
    if (left.count() <= 0)
        return false;
    pollfd ready = {output.ReadEnd(), POLLIN, 0};
    const int n = poll(&ready, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR)
        return true;
    if (n <= 0)
        return false;
    char buffer[4096];
    const ssize_t got = read(output.ReadEnd(), buffer, sizeof buffer);
    if (got <= 0) {
        closed = true;
        return false;
    }
    printed.append(buffer, static_cast<size_t>(got));
    return true;
}

bool ChildCall::Running()
{
    if (child < 0)
        return false;
    int waited = 0;
    if (waitpid(child, &waited, WNOHANG) != child)
        return true;
    status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
    child = -1;
    return false;
}

int ChildCall::Wait(std::chrono::milliseconds timeout)
{
    // The pipe closes when the child ends.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (ReadSome(end)) {
    }
    if (!closed) {
        Kill();
        return -1;
    }
    // Running() may have collected the child already; the status it stored is then the answer.
    if (child >= 0) {
        int waited = 0;
        waitpid(child, &waited, 0);
        status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
        child = -1;
    }
    return status;
}

void ChildCall::Kill()
{
    if (child < 0)
        return;
    kill(child, SIGKILL);
    // Collecting the killed child leaves no zombie, and child = -1 keeps a later Kill() from
    // signalling a reused process number.
    waitpid(child, nullptr, 0);
    child = -1;
    status = -1;
}
