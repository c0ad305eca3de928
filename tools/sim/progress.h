// The simulator's progress on standard error: a line rewritten in place on a terminal, plain
// lines now and then otherwise. It appears only once a run has lasted `delaySeconds`, and
// never touches standard output.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

class Progress {
 public:
  // `total` runs to play; `delaySeconds` < 0 shows nothing.
  Progress(long total, double delaySeconds, std::FILE* out);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void RunsDone(long n) { done_.fetch_add(n, std::memory_order_relaxed); }
  void SetLevel(int level) { level_.store(level, std::memory_order_relaxed); }
  // Ends the display: a terminal's line is cleared; elsewhere a last line is written when
  // any was (or when the delay is 0).
  void Finish();

 private:
  void Loop();
  void Write(bool last);
  double Elapsed() const;

  const long total_;
  const double delay_;
  std::FILE* const out_;
  const bool terminal_;
  const std::chrono::steady_clock::time_point start_;
  std::atomic<long> done_{0};
  std::atomic<int> level_{0};
  bool shown_ = false;
  double lastLine_ = 0;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};
