#include "ToolRun.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {

std::vector<std::string> CommandLine(const std::string& ns, const std::vector<std::string>& args)
{
    std::vector<std::string> line = {"ip", "netns", "exec", ns, CAMFINDER_BINARY};
    line.insert(line.end(), args.begin(), args.end());
    return line;
}

[[noreturn]] void ExecTool(const std::vector<std::string>& line,
                           const std::map<std::string, std::string>& env)
{
    std::vector<std::string> environment = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "TZ=UTC"};
    for (const auto& [name, value] : env)
        environment.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (const std::string& word : line)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    close_range(3, ~0U, 0);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

int Decode(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

int Reap(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return Decode(status);
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

ToolResult RunTool(const std::string& ns, const std::vector<std::string>& args,
                   const ToolInput& input)
{
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe failed");
    const auto line = CommandLine(ns, args);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        ExecTool(line, input.env);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN);
    if (!input.stdinText.empty())
        (void)!write(in[1], input.stdinText.data(), input.stdinText.size());
    close(in[1]);

    ToolResult result;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char chunk[4096];
            ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                sinks[i]->append(chunk, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    result.status = Reap(pid);
    result.seconds = Since(start);
    return result;
}

ToolResult RunOnTerminal(const std::string& ns, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env,
                         const std::vector<std::pair<std::string, std::string>>& answers)
{
    const auto line = CommandLine(ns, args);
    const auto start = std::chrono::steady_clock::now();
    int terminal = -1;
    // A session of its own with the terminal as controlling one, as a login has.
    pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0)
        throw std::runtime_error("forkpty failed");
    if (pid == 0)
        ExecTool(line, env);

    ToolResult result;
    size_t answered = 0;
    size_t searchedFrom = 0;
    for (;;) {
        char chunk[4096];
        ssize_t n = read(terminal, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // EIO once the last process holding the terminal ends
        result.out.append(chunk, static_cast<size_t>(n));
        if (answered < answers.size()) {
            size_t at = result.out.find(answers[answered].first, searchedFrom);
            if (at != std::string::npos) {
                const std::string reply = answers[answered].second + "\n";
                (void)!write(terminal, reply.data(), reply.size());
                searchedFrom = at + answers[answered].first.size();
                ++answered;
            }
        }
    }
    close(terminal);
    result.status = Reap(pid);
    result.seconds = Since(start);
    return result;
}
