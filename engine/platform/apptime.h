// Application time: the frame clock sampled once per frame, a smoothed speed
// factor relative to a 60 Hz frame, and a measured updates-per-second count.
#pragma once

#include <cstdint>

namespace engine::apptime {

//@lua global void UpdateAppTime() = Update()
void Update();
//@lua global float AppTime() = Time()
float Time();   // ms since library load at the last update
// The same in whole milliseconds, truncated, held within int (a month's
// uptime, or a time a script set, may lie past it).
int WholeTime();
//@lua global float AppSpeed() = Speed()
float Speed();
//@lua global float UPS() = Ups()
float Ups();
//@lua global void PauseApp() = Pause()
void Pause();
//@lua global void ResumeApp() = Resume()
void Resume();
//@lua global int AppPaused() = Paused()
int Paused();   // non-zero while paused
//@lua global void SetAppTime_(float time) = SetTime(time)
// Sets the time and a speed of 1; a time that is no finite number is an
// ArgumentError and changes nothing.
void SetTime(float t);

// The clock the module samples, in milliseconds; the platform's millisecond
// clock by default. Test clocks may return fractions.
using ClockFn = double (*)();
void SetClock(ClockFn clock);
// Returns the module to its load-time state (the clock stays). For tests.
void Reset();

}  // namespace engine::apptime
