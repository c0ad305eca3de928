#include "base/log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/file_roots.h"
#include "platform/platform.h"

namespace {

struct LogState {
  std::FILE* file = nullptr;
  bool opened = false;  // tried once this run; a log that cannot be created is not retried
  // The run of repeated warnings being counted (LogRepeated).
  bool inRepeat = false;
  std::string repeatFile, repeatKind;
  int repeats = 0;
};
LogState g_log;
// The sound thread logs too: lines and the repeat count are kept whole.
std::recursive_mutex g_lock;
using Guard = std::lock_guard<std::recursive_mutex>;

void WriteRaw(const char* text, size_t length) {
  if (!g_log.file || length == 0) return;
  std::fwrite(text, 1, length, g_log.file);
  std::fflush(g_log.file);
}

void WriteFormatted(const char* format, va_list args) {
  // The formatted text is limited to 1024 characters, as the log always was.
  char buffer[4096] = {};
  int n = std::vsnprintf(buffer, 1025, format, args);
  if (n < 0) return;
  WriteRaw(buffer, std::min<size_t>(static_cast<size_t>(n), 1024));
}

// Ends the run of repeated warnings with the number that were only counted.
void EndRepeats() {
  if (g_log.inRepeat && g_log.repeats > 0) {
    char line[1100];
    const int n = std::snprintf(line, sizeof line, "WARNING: %.500s: %.500s, %d more time%s\n",
                                g_log.repeatFile.c_str(), g_log.repeatKind.c_str(), g_log.repeats,
                                g_log.repeats == 1 ? "" : "s");
    if (n > 0) WriteRaw(line, std::min(static_cast<size_t>(n), sizeof line - 1));
  }
  g_log.inRepeat = false;
  g_log.repeats = 0;
  g_log.repeatFile.clear();
  g_log.repeatKind.clear();
}

void EndRepeatsAtExit() {
  Guard g(g_lock);
  EndRepeats();
}

}  // namespace

void LogOpen() {
  Guard g(g_lock);
  if (g_log.opened) return;
  g_log.opened = true;
  const plat::LocalTime now = plat::GetLocalTime();
  g_log.file = std::fopen(ResolveFileName("gerr.log").c_str(), "wb");
  if (!g_log.file) return;
  // A count still open when the program ends is written then.
  [[maybe_unused]] static const int registered = std::atexit(EndRepeatsAtExit);
  const std::string build = LogBuildLine(__DATE__, __TIME__);
  const std::string run = LogRunLine(now);
  WriteRaw(build.data(), build.size());
  WriteRaw(run.data(), run.size());
}

std::string LogBuildLine(const char* buildDate, const char* buildTime) {
  return std::string("------------------- Compilation data: ") + buildDate + " time: " + buildTime +
         " -------------------\n";
}

std::string LogRunLine(const plat::LocalTime& now) {
  char line[160];
  std::snprintf(line, sizeof line,
                "------------------- Run data: %d:%d:%d time: %d:%d:%d -------------------\n",
                now.day, now.month, now.year, now.hour, now.minute, now.second);
  return line;
}

void LogPrintV(const char* format, va_list args) {
  Guard g(g_lock);
  LogOpen();
  EndRepeats();
  WriteFormatted(format, args);
}

void LogPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogPrintV(format, args);
  va_end(args);
}

void LogRepeated(const char* file, const char* kind, const char* format, ...) {
  Guard g(g_lock);
  LogOpen();
  file = file ? file : "";
  kind = kind ? kind : "";
  if (g_log.inRepeat && g_log.repeatFile == file && g_log.repeatKind == kind) {
    ++g_log.repeats;
    return;
  }
  EndRepeats();
  va_list args;
  va_start(args, format);
  WriteFormatted(format, args);
  va_end(args);
  g_log.inRepeat = true;
  g_log.repeatFile = file;
  g_log.repeatKind = kind;
}

void LogReset() {
  Guard g(g_lock);
  EndRepeats();
  if (g_log.file) std::fclose(g_log.file);
  g_log = LogState{};
}
