// Starting the tests' programs: one fork and exec for all of them, and the
// loops that feed, collect and time them.
#include "Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void FailSystem(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

int DecodeStatus(int raw)
{
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

int Reap(pid_t pid)
{
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return DecodeStatus(raw);
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Milliseconds left until `deadline`, for poll(); 0 once it has passed.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(std::min<long long>(left.count(), 1 << 30)) : 0;
}

// The signal to a program's whole group, or to the program alone while it
// has not made its group yet.
void SignalGroup(pid_t pid, int signal)
{
    if (kill(-pid, signal) != 0) kill(pid, signal);
}

// The command line and environment as exec takes them, made before the
// fork: the child of a threaded process must not allocate.
class ExecImage {
public:
    explicit ExecImage(const Command& command)
    {
        if (!command.netns.empty()) words = {"ip", "netns", "exec", command.netns};
        words.insert(words.end(), command.args.begin(), command.args.end());
        if (words.empty()) throw std::invalid_argument("a command without a program");
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        if (command.environment) {
            environment = *command.environment;
            for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
            envp.push_back(nullptr);
        }
    }

    [[noreturn]] void Exec() const
    {
        if (envp.empty())
            execvp(argv[0], argv.data());
        else
            execvpe(argv[0], argv.data(), const_cast<char* const*>(envp.data()));
        _exit(127);
    }

private:
    std::vector<std::string> words, environment;
    std::vector<char*> argv, envp;
};

// How a child is set up before it execs. Stream descriptors of -1 keep
// the default: /dev/null for input, the test's own for output and error.
struct ChildSetup {
    int in = -1, out = -1, err = -1;
    int fd3 = -1;
    // A terminal's far end: all three streams, and the controlling
    // terminal of a session of the child's own.
    int terminal = -1;
    enum class Group { Test, Own, Session } group = Group::Test;
};

// The one fork and exec. The child holds none of the test's other
// descriptors, so no socket or pipe end of the test stays open in it.
pid_t Spawn(const Command& command, const ChildSetup& setup)
{
    const ExecImage image(command);
    const pid_t pid = fork();
    if (pid < 0) FailSystem("fork");
    if (pid > 0) {
        if (setup.group == ChildSetup::Group::Own) setpgid(pid, pid);
        return pid;
    }
    if (setup.terminal >= 0) {
        if (login_tty(setup.terminal) != 0) _exit(127);
    } else {
        if (setup.group == ChildSetup::Group::Own) setpgid(0, 0);
        if (setup.group == ChildSetup::Group::Session) setsid();
        dup2(setup.in >= 0 ? setup.in : open("/dev/null", O_RDONLY), 0);
        if (setup.out >= 0) dup2(setup.out, 1);
        if (setup.err >= 0) dup2(setup.err, 2);
    }
    if (setup.fd3 == 3)
        fcntl(3, F_SETFD, 0);
    else if (setup.fd3 >= 0)
        dup2(setup.fd3, 3);
    close_range(setup.fd3 >= 0 ? 4 : 3, ~0U, 0);
    // The test ignores SIGPIPE (RunCommand); the program starts as usual.
    signal(SIGPIPE, SIG_DFL);
    image.Exec();
}

// Appends what `fd` has to `sink`; false once the other end has closed.
bool ReadInto(int fd, std::string& sink)
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            sink.append(chunk, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        return false;  // end of file, or EIO once a terminal's last user ends
    }
}

// Waits for `pid` until `deadline` and kills it then.
int ReapBy(pid_t pid, Clock::time_point deadline, bool& timedOut)
{
    int raw = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) return DecodeStatus(raw);
        if (done < 0 && errno != EINTR) return -1;
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    timedOut = true;
    kill(pid, SIGKILL);
    return Reap(pid);
}

}  // namespace

// ---- Pipe ------------------------------------------------------------------

Pipe::Pipe()
{
    if (pipe2(fds, O_CLOEXEC) != 0) FailSystem("pipe");
}

Pipe::~Pipe()
{
    CloseRead();
    CloseWrite();
}

void Pipe::CloseRead()
{
    if (fds[0] >= 0) close(fds[0]);
    fds[0] = -1;
}

void Pipe::CloseWrite()
{
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
}

std::string Pipe::ReadUntil(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    std::string got;
    while (got.find(text) == std::string::npos && !writerClosed) {
        pollfd ready{fds[0], POLLIN, 0};
        const int n = poll(&ready, 1, MillisecondsLeft(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        writerClosed = !ReadInto(fds[0], got);
    }
    return got;
}

// ---- RunCommand ------------------------------------------------------------

ProcessResult RunCommand(const Command& command, const RunOptions& options)
{
    // A program that ends before it has read all of its input is no
    // reason for the test to die.
    signal(SIGPIPE, SIG_IGN);
    Pipe in, out, err;
    ChildSetup setup;
    if (!options.input.empty()) setup.in = in.ReadEnd();
    setup.out = out.WriteEnd();
    setup.err = options.mergeErrors ? out.WriteEnd() : err.WriteEnd();

    ProcessResult result;
    const auto start = Clock::now();
    const auto deadline = start + options.timeout;
    const pid_t pid = Spawn(command, setup);
    in.CloseRead();
    out.CloseWrite();
    err.CloseWrite();
    if (options.input.empty()) in.CloseWrite();
    if (options.mergeErrors) err.CloseRead();
    if (in.WriteEnd() >= 0) fcntl(in.WriteEnd(), F_SETFL, O_NONBLOCK);

    size_t written = 0;
    while (out.ReadEnd() >= 0 || err.ReadEnd() >= 0) {
        pollfd fds[3] = {{out.ReadEnd(), POLLIN, 0}, {err.ReadEnd(), POLLIN, 0}, {in.WriteEnd(), POLLOUT, 0}};
        const int ready = poll(fds, 3, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            kill(pid, SIGKILL);
            result.timedOut = true;
            break;
        }
        if (fds[0].revents && !ReadInto(fds[0].fd, result.out)) out.CloseRead();
        if (fds[1].revents && !ReadInto(fds[1].fd, result.err)) err.CloseRead();
        if (fds[2].revents) {
            const ssize_t n = write(fds[2].fd, options.input.data() + written, options.input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size())
                in.CloseWrite();
        }
    }
    in.CloseWrite();  // a program still reading it sees the end
    result.status = ReapBy(pid, deadline, result.timedOut);
    result.seconds = SecondsSince(start);
    return result;
}

ProcessResult RunOnTerminal(const Command& command, const std::vector<PromptAnswer>& answers,
                            std::chrono::milliseconds timeout)
{
    int terminal = -1, farEnd = -1;
    if (openpty(&terminal, &farEnd, nullptr, nullptr, nullptr) != 0) FailSystem("openpty");
    fcntl(terminal, F_SETFD, FD_CLOEXEC);
    fcntl(farEnd, F_SETFD, FD_CLOEXEC);
    ChildSetup setup;
    setup.terminal = farEnd;

    ProcessResult result;
    const auto start = Clock::now();
    const auto deadline = start + timeout;
    pid_t pid = -1;
    try {
        pid = Spawn(command, setup);
    } catch (...) {
        close(terminal);
        close(farEnd);
        throw;
    }
    close(farEnd);

    size_t answered = 0;
    size_t searchedFrom = 0;
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        const int n = poll(&ready, 1, MillisecondsLeft(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            SignalGroup(pid, SIGKILL);
            result.timedOut = true;
            break;
        }
        if (!ReadInto(terminal, result.out)) break;
        if (answered < answers.size()) {
            const size_t at = result.out.find(answers[answered].first, searchedFrom);
            if (at != std::string::npos) {
                const std::string reply = answers[answered].second + "\n";
                (void)!write(terminal, reply.data(), reply.size());
                searchedFrom = at + answers[answered].first.size();
                ++answered;
            }
        }
    }
    close(terminal);
    result.status = ReapBy(pid, deadline, result.timedOut);
    result.seconds = SecondsSince(start);
    return result;
}

// ---- ChildProcess ----------------------------------------------------------

ChildProcess::ChildProcess(const Command& command, const ChildStreams& streams)
{
    int log = -1;
    if (!streams.logFile.empty()) {
        log = open(streams.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (log < 0) FailSystem("open " + streams.logFile);
    }
    ChildSetup setup;
    setup.in = streams.in;
    setup.out = log >= 0 ? log : streams.out;
    setup.err = log >= 0 ? log : streams.err;
    setup.fd3 = streams.fd3;
    setup.group = streams.ownSession ? ChildSetup::Group::Session : ChildSetup::Group::Own;
    try {
        pid = Spawn(command, setup);
    } catch (...) {
        if (log >= 0) close(log);
        throw;
    }
    if (log >= 0) close(log);
}

ChildProcess::~ChildProcess()
{
    Kill();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid(std::exchange(other.pid, -1)), status(other.status)
{
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        Kill();
        pid = std::exchange(other.pid, -1);
        status = other.status;
    }
    return *this;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (pid > 0 && !status) {
        int raw = 0;
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) {
            status = DecodeStatus(raw);
            kill(-pid, SIGKILL);  // helpers it left behind
        } else if (done < 0 && errno != EINTR) {
            status = -1;
        } else if (Clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return status;
}

int ChildProcess::WaitForExit()
{
    if (pid > 0 && !status) {
        status = Reap(pid);
        kill(-pid, SIGKILL);  // helpers it left behind
    }
    return status.value_or(-1);
}

void ChildProcess::Signal(int signal)
{
    if (pid > 0 && !status) SignalGroup(pid, signal);
}

int ChildProcess::Stop(std::chrono::milliseconds grace)
{
    if (pid > 0 && !status) SignalGroup(pid, SIGTERM);
    Wait(grace);
    Kill();
    return status.value_or(-1);
}

void ChildProcess::Kill()
{
    if (pid <= 0) return;
    if (!status) {
        SignalGroup(pid, SIGKILL);
        status = Reap(pid);
    }
    pid = -1;
}
