#pragma once
// The console table, keeping every run's real time per iteration so that a
// program can print ratios between its benchmarks after the table.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace yz::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        times[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

// Runs the benchmarks the command line selects and gives each one's real
// time per iteration, by name.
inline std::map<std::string, double> RunBenchmarks(int& argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.times;
}

}  // namespace yz::bench
