// Runs the benchmarks of a program as usual and then prints the ratio of two
// of them, so that a side-by-side benchmark states its result in one line.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Prints "<label>: time(numerator) / time(denominator)" after the runs.
  RatioReporter(std::string numerator, std::string denominator, std::string label)
      : numerator_(std::move(numerator)), denominator_(std::move(denominator)), label_(std::move(label)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto a = times_.find(numerator_), b = times_.find(denominator_);
    if (a != times_.end() && b != times_.end() && b->second > 0)
      std::printf("%s: %.3f\n", label_.c_str(), a->second / b->second);
  }

 private:
  std::string numerator_, denominator_, label_;
  std::map<std::string, double> times_;
};

// The main of such a program.
inline int RunWithRatio(int argc, char** argv, RatioReporter reporter) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
