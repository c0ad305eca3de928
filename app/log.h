// The error log, gerr.log in the working directory: created by the first line written in a
// run, with two header lines (build date and run date); every write is flushed at once.
#pragma once

#include <cstdarg>

// Opens the log once per run (truncating it and writing the two header lines).
void LogOpen();
// printf-style; callers include their own line breaks. Output is bounded (1024 characters).
void LogPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogPrintV(const char* format, va_list args);
// Closes the log so that the next line starts a new one. For tests and for the end of a run.
void LogReset();
