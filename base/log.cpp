#include "base/log.h"

#include <cstdio>

#include "platform/platform.h"

namespace {

struct LogState {
  std::FILE* file = nullptr;
  bool opened = false;  // tried once this run; a log that cannot be created is not retried
};
LogState g_log;

void WriteRaw(const char* text, size_t length) {
  if (!g_log.file || length == 0) return;
  std::fwrite(text, 1, length, g_log.file);
  std::fflush(g_log.file);
}

}  // namespace

void LogOpen() {
  if (g_log.opened) return;
  g_log.opened = true;
  const plat::LocalTime now = plat::GetLocalTime();
  g_log.file = std::fopen("gerr.log", "wb");
  if (!g_log.file) return;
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
  LogOpen();
  // The formatted text is limited to 1024 characters, as the log always was.
  char buffer[4096] = {};
  int n = std::vsnprintf(buffer, 1025, format, args);
  if (n < 0) return;
  size_t length = static_cast<size_t>(n) > 1024 ? 1024 : static_cast<size_t>(n);
  WriteRaw(buffer, length);
}

void LogPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogPrintV(format, args);
  va_end(args);
}

void LogReset() {
  if (g_log.file) std::fclose(g_log.file);
  g_log = LogState{};
}
