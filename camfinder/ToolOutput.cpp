// The library's lines, taken by its log handler.
#include "ToolOutput.h"

#include "QVFLANFinderLib.h"

namespace {

void ToStandardError(const char* line, void*)
{
    std::fprintf(stderr, "%s\n", line);
}

void Drop(const char*, void*) {}

}  // namespace

ToolOutput::ToolOutput(bool verbose)
{
    QVFSetLogHandler(verbose ? &ToStandardError : &Drop, nullptr);
}

ToolOutput::~ToolOutput()
{
    QVFSetLogHandler(nullptr, nullptr);
}
