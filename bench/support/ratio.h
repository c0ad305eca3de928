// Ratios between benchmarks of one run: a console reporter that keeps each benchmark's
// median (or single) CPU time (or wall time, for benchmarks that time other processes), and
// the line that prints one against another.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

enum class Clock { Cpu, Real };

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(Clock clock = Clock::Cpu) : clock_(clock) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
      if (median || single)
        times[r.run_name.function_name] =
            clock_ == Clock::Real ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;

 private:
  Clock clock_;
};

inline void PrintRatio(const RatioReporter& rep, const std::string& label, const std::string& slow,
                       const std::string& fast, const char* meaning) {
  auto a = rep.times.find(slow), b = rep.times.find(fast);
  if (a == rep.times.end() || b == rep.times.end() || b->second <= 0) return;
  std::printf("  %-34s %7.2f  (%s / %s: %s)\n", label.c_str(), a->second / b->second, slow.c_str(),
              fast.c_str(), meaning);
}

// Medians of five repetitions unless the command line asks for repetitions itself.
inline void InitializeWithMedians(int argc, char** argv) {
  static std::vector<char*> args;
  static std::string reps = "--benchmark_repetitions=5",
                     agg = "--benchmark_report_aggregates_only=true";
  args.assign(argv, argv + argc);
  bool hasReps = false;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) hasReps = true;
  if (!hasReps) {
    args.push_back(reps.data());
    args.push_back(agg.data());
  }
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
}

}  // namespace benchsupport
