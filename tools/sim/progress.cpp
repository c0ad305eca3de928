/*
 * Shows how far a run has got, from a background thread that wakes every quarter second and reads
 * counters other threads raise. The thread holds `lock_` while it is awake, and Finish takes the
 * same lock to set `stop_`, then joins before it writes anything itself.
 */
#include "tools/sim/progress.h"

#include <unistd.h>

namespace {

// How often the line is redrawn on a terminal, and written elsewhere.
constexpr double kTerminalPeriod = 0.25;
constexpr double kLinePeriod = 10.0;

}  // namespace

Progress::Progress(long total, double delaySeconds, std::FILE* out)
    : total_(total),
      delay_(delaySeconds),
      out_(out),
      terminal_(isatty(fileno(out)) != 0),
      start_(std::chrono::steady_clock::now()) {
  // Started last, when the members Loop reads are ready. With a negative delay there is no thread,
  // and Finish returns at once.
  if (delay_ >= 0) thread_ = std::thread([this] { Loop(); });
}

Progress::~Progress() {
  Finish();
}

double Progress::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Progress::Loop() {
  std::unique_lock<std::mutex> hold(lock_);
  while (!stop_) {
    wake_.wait_for(hold, std::chrono::duration<double>(kTerminalPeriod), [this] { return stop_; });
    if (stop_) break;
    const double now = Elapsed();
    if (now < delay_) continue;
    if (terminal_ || !shown_ || now - lastLine_ >= kLinePeriod) Write(false);
  }
}

void Progress::Write(bool last) {
  const long done = done_.load(std::memory_order_relaxed);
  const double now = Elapsed();
  // Multiplied before dividing, so 1 of 3 gives 33 and not 0; an empty run counts as complete.
  const int percent = total_ > 0 ? static_cast<int>(done * 100 / total_) : 100;
  std::fprintf(out_, "%steahouse-sim: %ld of %ld runs (%d%%), level %d, %.0f s%s",
               terminal_ ? "\r" : "", done, total_, percent, level_.load(), now,
               terminal_ ? "\033[K" : "\n");
  if (terminal_ && last) std::fprintf(out_, "\r\033[K");
  std::fflush(out_);
  shown_ = true;
  lastLine_ = now;
}

void Progress::Finish() {
  // A second call, such as the destructor's after an explicit Finish, ends here.
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  if (terminal_) {
    if (shown_) {
      std::fprintf(out_, "\r\033[K");
      std::fflush(out_);
    }
  } else if (shown_ || delay_ == 0) {
    Write(true);
  }
}
