#pragma once
// The console table, keeping every benchmark's real time per iteration so
// that a program can print ratios between its benchmarks after the table.
//
// The machine may be shared: another load slows a run for a while, and not
// every benchmark alike (copying waits on memory, routing on the processor).
// So each benchmark runs several times, the runs of all benchmarks shuffled
// together, and the fastest run of each is the one kept: what the code costs
// when nothing else is in its way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace yz::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        const double time = run.real_accumulated_time / static_cast<double>(run.iterations);
        const auto [known, added] = times.try_emplace(run.benchmark_name(), time);
        if (!added) known->second = std::min(known->second, time);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

// Runs the benchmarks the command line selects and gives each one's fastest
// real time per iteration, by name. Unless the command line says otherwise,
// every benchmark runs ten short times, interleaved with the others.
inline std::map<std::string, double> RunBenchmarks(int& argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  const auto given = [&](std::string_view flag) {
    return std::any_of(args.begin(), args.end(),
                       [&](const char* arg) { return std::string_view(arg).starts_with(flag); });
  };
  static char repetitions[] = "--benchmark_repetitions=10";
  static char shortRuns[] = "--benchmark_min_time=0.2";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  if (!given("--benchmark_repetitions")) args.push_back(repetitions);
  if (!given("--benchmark_min_time")) args.push_back(shortRuns);
  if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleaving);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.times;
}

}  // namespace yz::bench
