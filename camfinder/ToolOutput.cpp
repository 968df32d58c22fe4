#include "ToolOutput.h"

#include <fcntl.h>
#include <unistd.h>

ToolOutput::ToolOutput(bool verbose)
{
    std::fflush(stdout);
    int ours = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    int diagnostics = verbose ? dup(STDERR_FILENO) : open("/dev/null", O_WRONLY);
    if (ours < 0 || diagnostics < 0) {
        // Without spare descriptors the library's lines stay mixed in.
        if (ours >= 0)
            close(ours);
        if (diagnostics >= 0)
            close(diagnostics);
        return;
    }
    FILE* results = fdopen(ours, "w");
    if (!results) {
        close(ours);
        close(diagnostics);
        return;
    }
    savedStdout_ = dup(STDOUT_FILENO);
    dup2(diagnostics, STDOUT_FILENO);
    close(diagnostics);
    results_ = results;
}

ToolOutput::~ToolOutput()
{
    std::fflush(stdout);
    if (results_ != stdout)
        std::fclose(results_);
    if (savedStdout_ >= 0) {
        dup2(savedStdout_, STDOUT_FILENO);
        close(savedStdout_);
    }
}
