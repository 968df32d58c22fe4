// Where the library's diagnostic lines go while camfinder runs: through
// the library's log handler to standard error (with --verbose) or nowhere,
// so that standard output carries camfinder's tables and JSON alone.
#pragma once

#include <cstdio>

class ToolOutput {
public:
    explicit ToolOutput(bool verbose);
    ~ToolOutput();
    ToolOutput(const ToolOutput&) = delete;
    ToolOutput& operator=(const ToolOutput&) = delete;

    // camfinder's own standard output.
    FILE* Results() const { return stdout; }
};
