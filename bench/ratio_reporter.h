// Runs the benchmarks of a program as usual and then prints ratios of the
// times of some of them, so that a side-by-side benchmark states its result
// in a line. With repetitions, the median of each is used.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// "<label>: time(numerator) / time(denominator)".
struct Ratio {
  std::string numerator, denominator, label;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::string numerator, std::string denominator, std::string label)
      : ratios_{{std::move(numerator), std::move(denominator), std::move(label)}} {}
  // Several ratios, printed in the order given.
  explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Ratio& r : ratios_) {
      const double a = Time(r.numerator), b = Time(r.denominator);
      if (a > 0 && b > 0) std::printf("%s: %.3f\n", r.label.c_str(), a / b);
    }
  }

 private:
  double Time(const std::string& name) const {
    for (const std::string& key : {name + "_median", name}) {
      auto it = times_.find(key);
      if (it != times_.end()) return it->second;
    }
    return 0;
  }

  std::vector<Ratio> ratios_;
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
