// The library's diagnostic lines. Each goes to standard output (a few to
// standard error), word for word, unless the program has asked for them
// through QVFSetLogHandler, which then gets each line without its line end.
#pragma once

// A line on standard output; `format` ends with its "\n".
void Diagnose(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line on standard error, as the system's error report gives it.
void DiagnoseError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// What perror(text) prints: the text, ": " and the system's error text.
void DiagnoseSystemError(const char* text);

// Where the lines go instead: handler(line, userData) for each, on the
// thread that made it (the type of QVFLogHandler); null: the streams again.
using LineHandler = void (*)(const char* line, void* userData);
void SetLineHandler(LineHandler handler, void* userData);
