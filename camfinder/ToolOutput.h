// The library prints its diagnostics on standard output, where camfinder's
// tables and JSON go. While camfinder runs a command, standard output is
// kept for camfinder alone and the library's lines go to standard error
// (with --verbose) or nowhere.
#pragma once

#include <cstdio>

class ToolOutput {
public:
    explicit ToolOutput(bool verbose);
    ~ToolOutput();
    ToolOutput(const ToolOutput&) = delete;
    ToolOutput& operator=(const ToolOutput&) = delete;

    // camfinder's own standard output.
    FILE* Results() const { return results_; }

private:
    FILE* results_ = stdout;
    int savedStdout_ = -1;
};
