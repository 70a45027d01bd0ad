// The platform's millisecond clock: monotonic, counted from library load.
#pragma once

#include <cstdint>

namespace engine::platform {

// Milliseconds since the library was loaded.
//@lua global int Millisecs() = MilliSecs()
std::int64_t MilliSecs() noexcept;
// The same in the int that the engine's time fields and messages keep.
inline int MilliSecsInt() noexcept { return static_cast<int>(MilliSecs()); }

// Test seam (test_seams.h): with a fixed step of N ms the clock keeps its
// reading and moves on by N at every AdvanceFrameClock() instead of following
// real time; 0 returns to real time, carrying on from the last reading. The
// environment's THORNBEAM_FIXED_STEP_MS sets the step at the first reading.
void SetFixedClockStep(int ms) noexcept;
int FixedClockStep() noexcept;
// Called by every Flip.
void AdvanceFrameClock() noexcept;

}  // namespace engine::platform
