#include "engine/platform/apptime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/platform/clock.h"

namespace engine::apptime {
namespace {

constexpr double kPeriod = 1000.0 / 60.0;  // one 60 Hz frame in ms
constexpr double kSmoothing = 0.9;

double PlatformClock() { return static_cast<double>(platform::MilliSecs()); }

// Times are kept as milliseconds since library load, in double precision. "Started" and
// "paused" are flags of their own, so a clock reading of 0 is an ordinary
// time and nothing loses precision after long uptimes.
struct TimeState {
  ClockFn clock = &PlatformClock;
  bool started = false;
  double last = 0.0;        // clock at the last update
  double speed = 1.0;
  double time = 0.0;        // AppTime
  double ups = 0.0;
  int frames = 0;
  double window = 0.0;      // start of the current UPS window
  bool paused = false;
  double pausedAt = 0.0;
};
TimeState& TimeS() {
  static auto* s = new TimeState;
  return *s;
}

}  // namespace

void Update() {
  auto& s = TimeS();
  if (s.paused) return;
  const double now = s.clock();
  if (!s.started) {
    s.started = true;
    s.speed = 1.0;
    s.window = now;
  } else {
    const double elapsed = now - s.last;
    s.speed = s.speed * kSmoothing + (elapsed / kPeriod) * (1.0 - kSmoothing);
  }
  s.last = now;
  s.time = now;
  ++s.frames;
  if (s.time - s.window >= 1000.0) {
    s.ups = s.frames / ((s.time - s.window) / 1000.0);
    s.window = s.time;
    s.frames = 0;
  }
}

float Time() { return static_cast<float>(TimeS().time); }

int WholeTime() {
  constexpr double kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(std::trunc(TimeS().time), kLow, kHigh));
}
float Speed() { return static_cast<float>(TimeS().speed); }
float Ups() { return static_cast<float>(TimeS().ups); }

void Pause() {
  auto& s = TimeS();
  if (s.paused) return;
  s.paused = true;
  s.pausedAt = s.clock();
}

void Resume() {
  auto& s = TimeS();
  if (!s.paused) return;
  if (s.started) s.last += s.clock() - s.pausedAt;
  s.paused = false;
}

int Paused() { return TimeS().paused ? 1 : 0; }

void SetTime(float t) {
  if (!std::isfinite(t)) throw ArgumentError("The application time must be a finite number, not " + std::to_string(t));
  TimeS().time = t;
  TimeS().speed = 1.0;
}

void SetClock(ClockFn clock) { TimeS().clock = clock ? clock : &PlatformClock; }

void Reset() {
  ClockFn clock = TimeS().clock;
  TimeS() = TimeState{};
  TimeS().clock = clock;
}

}  // namespace engine::apptime
