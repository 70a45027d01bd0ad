// Exports of the graphics window: opening it, presenting frames, its size,
// the display modes, the triangle counters, the vendor class and shader
// model, and the render switches.
#include "engine/core/export_frame.h"
#include "engine/platform/glcaps.h"
#include "engine/platform/graphics.h"
#include "engine/platform/input.h"
#include "engine/render/render_startup.h"
#include "engine/render/triangle_counters.h"

using namespace engine;

// Turns the platform's open result into 1 on success and 0 on failure; the caller gets that value
// back through exports::Guard.
ENGINE_EXPORT int Graphics(int width, int height, int depth, int hz, int flags) {
  return exports::Guard([&] { return platform::OpenGraphics(width, height, depth, hz, flags) ? 1 : 0; });
}

// Presenting a frame returns nothing of its own, so the exported int comes from exports::Do.
ENGINE_EXPORT int Flip(int sync) {
  return exports::Do([&] { platform::Flip(sync); });
}

// Both size queries hand the platform's value straight through Guard.
ENGINE_EXPORT int GraphicsWidth(void) { return exports::Guard([] { return platform::GraphicsWidth(); }); }
ENGINE_EXPORT int GraphicsHeight(void) { return exports::Guard([] { return platform::GraphicsHeight(); }); }

// Answers 1 when the platform reports the mode as available and 0 otherwise; it does not switch to
// that mode.
ENGINE_EXPORT int GraphicsModeExists(int width, int height, int depth, int hz) {
  return exports::Guard([&] { return platform::GraphicsModeExists(width, height, depth, hz) ? 1 : 0; });
}

// The count comes from render::triangles::Take, with the caller's mode passed on unchanged.
ENGINE_EXPORT int TrisRendered(int mode) { return exports::Guard([&] { return render::triangles::Take(mode); }); }

// The vendor class is GLVendorId's number, returned as it is.
ENGINE_EXPORT int GetGraphicsVendor(void) { return exports::Guard([] { return GLVendorId(); }); }

ENGINE_EXPORT int GetShaderModel(void) { return exports::Guard([] { return render::GetShaderModel(); }); }

// Each render switch passes its int flag on unchanged; the exported result comes from exports::Do,
// not from the setter.
ENGINE_EXPORT int DebugPhysics(int on) { return exports::Do([&] { render::SetDebugPhysics(on); }); }
ENGINE_EXPORT int DebugLights(int on) { return exports::Do([&] { render::SetDebugLights(on); }); }
ENGINE_EXPORT int DebugSceneGraph(int on) { return exports::Do([&] { render::SetDebugSceneGraph(on); }); }
ENGINE_EXPORT int DebugEntities(int on) { return exports::Do([&] { render::SetDebugEntities(on); }); }
ENGINE_EXPORT int OcclusionCulling(int on) { return exports::Do([&] { render::OcclusionCulling(on); }); }
ENGINE_EXPORT int Wireframe(int on) { return exports::Do([&] { render::SetWireframe(on); }); }
