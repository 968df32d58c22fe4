// Runs camfinder in a namespace of the virtual LAN, the way a user would:
// its own process, its standard output and error apart, or on a terminal.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Subprocess.h"

struct ToolInput {
    std::string stdinText;  // fed to standard input, then closed
    std::map<std::string, std::string> env;  // on top of PATH and TZ=UTC
    bool asDesktopUser = false;  // as the user nobody, without root's privileges
};

// camfinder's command line in namespace `ns`, for a program the test starts
// itself (ChildProcess) and signals while it runs.
Command ToolCommand(const std::string& ns, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env, bool asDesktopUser = false);

// camfinder with `args` in network namespace `ns`.
ProcessResult RunTool(const std::string& ns, const std::vector<std::string>& args,
                      const ToolInput& input = {});

// The same on a fresh terminal, answering each prompt (first) with its reply
// (second) once it appears; `out` is everything the terminal showed.
ProcessResult RunToolOnTerminal(const std::string& ns, const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env,
                                const std::vector<PromptAnswer>& answers);
