// The renderer's two triangle counters: one for the view and one for shadow
// maps. Drawing adds the vertices it draws; TrisRendered reads a counter as
// triangles and clears it.
#pragma once

namespace engine::render::triangles {

enum Mode { kView = 0, kShadow = 1 };

// Adds drawn vertices to the shadow counter while a shadow pass is on, else
// to the view counter.
void Add(long long vertices) noexcept;
// Lights turn this on while they render their shadow maps.
void SetShadowPass(bool on) noexcept;
bool ShadowPass() noexcept;

// Mode 0 view, 1 shadow: the counter divided by 3 (whole-number division),
// then cleared. Any other mode gives 0 and clears nothing.
//@lua global int TrisRendered(int mode) = Take(mode)
int Take(int mode) noexcept;

}  // namespace engine::render::triangles
