/*
 * Keeps RenderView's engine-wide drawing state in one heap object that is never freed, so it lasts
 * through static destruction, and sends the unit cube to the renderer's hook when one is
 * installed.
 */
#include "engine/scene/render_view.h"

#include "engine/platform/fixed_function.h"
#include "engine/scene/entity.h"
#include "engine/scene/hooks.h"

namespace engine {

namespace {

// Starts at pass 0 with occlusion culling and the frustum test both on.
struct DrawState {
  int renderPass = 0;
  int occlusionCulling = 1;
  int frustumTest = 1;
};
// Never destroyed: no static destructor may outlive the libraries it names.
DrawState& ViewS() {
  static auto* s = new DrawState;
  return *s;
}

}  // namespace

TVec3 RenderView::Position() { return ViewEntity().mat.Translation(); }

int RenderView::RenderPass() { return ViewS().renderPass; }
void RenderView::AdvanceRenderPass() { ++ViewS().renderPass; }

int RenderView::OcclusionCulling() { return ViewS().occlusionCulling; }
void RenderView::SetOcclusionCulling(int mode) { ViewS().occlusionCulling = mode; }
int RenderView::FrustumTest() { return ViewS().frustumTest; }
void RenderView::SetFrustumTest(int mode) { ViewS().frustumTest = mode; }

// The hook is looked up on every call, so installing or clearing it takes effect at the next draw.
void RenderView::DrawUnitCube() {
  if (auto fn = scene::Hooks().view.drawUnitCube)
    fn();
  else
    platform::DrawUnitCube();
}

}  // namespace engine
