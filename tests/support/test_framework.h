// A framework made in the test process on the shared small window, for the
// tests that draw whole frames: opened under the fixed clock with the
// engine's data registered, drawing into a target of the test's own, and
// closed with everything its frames leave set put back for the next test.
#pragma once

#include "engine/core/object.h"
#include "engine/render/buffer.h"
#include "engine/render/framework.h"

namespace test_support {

// The shared window, the engine's data, a fixed clock step of 16 ms, the
// back buffer current and a new framework; null when the physics or audio
// library did not load.
engine::Ref<engine::TFramework> OpenFramework();
// A colour-only target of that size, made the current buffer; null (and the
// current buffer unchanged) when it cannot be made: LastBufferError says
// why.
engine::Ref<engine::TBuffer> UseFrameTarget(int width, int height);
// Frees the framework and lets go of the target, makes the back buffer
// current and puts back what frames leave set (the 2D blend and colour;
// OpenGL's defaults of the program, blending, alpha test, culling and
// depth; no current world or camera), reclaims what is left and stops the
// fixed clock.
void CloseFramework(engine::Ref<engine::TFramework>& fw, engine::Ref<engine::TBuffer>& target);

}  // namespace test_support
