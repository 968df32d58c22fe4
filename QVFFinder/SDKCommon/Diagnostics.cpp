// Where the library's diagnostic lines go: standard output and error, or
// the program's own handler.
#include "Diagnostics.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

struct LogSink {
    LineHandler handler = nullptr;
    void* userData = nullptr;
};

std::mutex sinkLock;
LogSink sink;

LogSink CurrentSink()
{
    std::lock_guard<std::mutex> hold(sinkLock);
    return sink;
}

// Hands the text to the handler one line at a time, without line ends;
// the lines are cut in place.
void ToHandler(const LogSink& to, char* text, size_t length)
{
    size_t start = 0;
    while (start < length) {
        char* end = static_cast<char*>(std::memchr(text + start, '\n', length - start));
        size_t stop = end ? static_cast<size_t>(end - text) : length;
        text[stop] = '\0';
        to.handler(text + start, to.userData);
        start = stop + 1;
    }
}

void Emit(FILE* stream, const char* format, va_list arguments)
{
    const LogSink to = CurrentSink();
    if (!to.handler) {
        std::vfprintf(stream, format, arguments);
        return;
    }
    // Most lines fit a small buffer; a flood of them then costs no memory.
    char line[256];
    va_list again;
    va_copy(again, arguments);
    int length = std::vsnprintf(line, sizeof line, format, arguments);
    if (length >= 0 && static_cast<size_t>(length) < sizeof line) {
        ToHandler(to, line, static_cast<size_t>(length));
    } else if (length > 0) {
        std::string text(static_cast<size_t>(length), '\0');
        std::vsnprintf(&text[0], text.size() + 1, format, again);
        ToHandler(to, &text[0], text.size());
    }
    va_end(again);
}

}  // namespace

void Diagnose(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Emit(stdout, format, arguments);
    va_end(arguments);
}

void DiagnoseError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Emit(stderr, format, arguments);
    va_end(arguments);
}

void DiagnoseSystemError(const char* text)
{
    const int error = errno;
    const LogSink to = CurrentSink();
    if (!to.handler) {
        errno = error;
        std::perror(text);
        return;
    }
    std::string line(text);
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    line += ": ";
    line += std::strerror(error);
    ToHandler(to, &line[0], line.size());
}

void SetLineHandler(LineHandler handler, void* userData)
{
    std::lock_guard<std::mutex> hold(sinkLock);
    sink.handler = handler;
    sink.userData = handler ? userData : nullptr;
}
