// The error log, gerr.log in the player's folder (base/file_roots.h: the working directory
// unless the game is installed): created by the first line written in a run, with two
// header lines (build date and run date); every write is flushed at once.
#pragma once

#include <cstdarg>
#include <string>

namespace plat {
struct LocalTime;
}

// Opens the log once per run (truncating it and writing the two header lines).
void LogOpen();
// printf-style; callers include their own line breaks. Output is bounded (1024 characters).
void LogPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogPrintV(const char* format, va_list args);
// A warning that one damaged file can raise over and over (every record of a broken
// archive, every sound a broken sound set lacks). The first of a run of warnings with the
// same file and kind is written as it comes; those right after it are only counted, and the
// count goes into one line, "WARNING: FILE: KIND, N more times", as soon as any other line
// is written or the log is closed (at the latest when the program ends).
void LogRepeated(const char* file, const char* kind, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The two header lines, each with its line break: the build's date and time, and the run's
// local date and time (day first, no leading zeros).
std::string LogBuildLine(const char* buildDate, const char* buildTime);
std::string LogRunLine(const plat::LocalTime& now);
// Closes the log so that the next line starts a new one. For tests and for the end of a run.
void LogReset();
