// Application time: the frame clock sampled once per frame, a smoothed speed
// factor relative to a 60 Hz frame, and a measured updates-per-second count.
#pragma once

#include <cstdint>

namespace engine::apptime {

void Update();
float Time();   // ms since library load at the last update
float Speed();
float Ups();
void Pause();
void Resume();
int Paused();   // non-zero while paused
void SetTime(float t);

// The clock the module samples, in milliseconds; the platform's millisecond
// clock by default. Test clocks may return fractions.
using ClockFn = double (*)();
void SetClock(ClockFn clock);
// Returns the module to its load-time state (the clock stays). For tests.
void Reset();

}  // namespace engine::apptime
