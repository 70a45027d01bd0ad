/*
 * Serves a millisecond clock measured from program load on the steady clock. It gives either real
 * time plus an offset, or a fixed reading that only AdvanceFrameClock moves, by the step. The step
 * comes from the environment at first use or from SetFixedClockStep, which carries the reading
 * across a switch so it does not jump.
 */
#include "engine/platform/clock.h"

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "engine/platform/test_seams.h"

namespace engine::platform {
namespace {
const auto gLoadTime = std::chrono::steady_clock::now();

std::int64_t RealMilliSecs() noexcept {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - gLoadTime).count();
}

struct ClockState {
  std::atomic<int> step{0};                // fixed step, 0 for real time
  std::atomic<std::int64_t> fixedNow{0};   // the reading while the step is fixed
  std::atomic<std::int64_t> offset{0};     // added to real time after a fixed spell
};

int StepFromEnvironment() noexcept {
  const char* v = std::getenv(kFixedStepVariable);
  if (!v || !*v) return 0;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  // The whole value must be decimal digits within 1 to 60000; "16ms", "0" or "70000" leave the
  // clock on real time.
  return (*end == 0 && n >= 1 && n <= 60000) ? static_cast<int>(n) : 0;
}

ClockState& ClockS() noexcept {
  static ClockState* s = [] {
    auto* st = new ClockState;
    int step = StepFromEnvironment();
    if (step) {
      st->fixedNow = RealMilliSecs();
      st->step = step;
    }
    return st;
  }();
  return *s;
}

}  // namespace

std::int64_t MilliSecs() noexcept {
  auto& s = ClockS();
  if (s.step) return s.fixedNow;
  return RealMilliSecs() + s.offset;
}

void SetFixedClockStep(int ms) noexcept {
  auto& s = ClockS();
  if (ms < 0) ms = 0;
  // Taken before the step changes, so it is the fixed reading when one is in force. Leaving a
  // fixed step sets the offset so real time resumes there: a fixed reading of 5000 with real time
  // at 3000 gives offset 2000.
  const std::int64_t now = MilliSecs();
  if (ms) {
    s.fixedNow = now;
  } else if (s.step) {
    // Carry on from the fixed reading.
    s.offset = now - RealMilliSecs();
  }
  s.step = ms;
}

int FixedClockStep() noexcept { return ClockS().step; }

void AdvanceFrameClock() noexcept {
  auto& s = ClockS();
  if (s.step) s.fixedNow += s.step;
}

}  // namespace engine::platform
