#include "engine/scene/render_view.h"

#include <GL/glew.h>

#include "engine/scene/entity.h"
#include "engine/scene/hooks.h"

namespace engine {

namespace {

struct DrawState {
  int renderPass = 0;
  int occlusionCulling = 1;
  int frustumTest = 1;
};
// Never destroyed: no static destructor may outlive the libraries it names.
DrawState& S() {
  static auto* s = new DrawState;
  return *s;
}

// The cube from -0.5 to 0.5 on each axis, faces wound outward.
void FixedFunctionCube() {
  static const float v[8][3] = {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, .5f, -.5f}, {-.5f, .5f, -.5f},
                                {-.5f, -.5f, .5f},  {.5f, -.5f, .5f},  {.5f, .5f, .5f},  {-.5f, .5f, .5f}};
  static const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  glBegin(GL_QUADS);
  for (const auto& f : faces)
    for (int i : f) glVertex3fv(v[i]);
  glEnd();
}

}  // namespace

TVec3 RenderView::Position() { return ViewEntity().mat.Translation(); }

int RenderView::RenderPass() { return S().renderPass; }
void RenderView::AdvanceRenderPass() { ++S().renderPass; }

int RenderView::OcclusionCulling() { return S().occlusionCulling; }
void RenderView::SetOcclusionCulling(int mode) { S().occlusionCulling = mode; }
int RenderView::FrustumTest() { return S().frustumTest; }
void RenderView::SetFrustumTest(int mode) { S().frustumTest = mode; }

void RenderView::DrawUnitCube() {
  if (auto fn = scene::Hooks().view.drawUnitCube)
    fn();
  else
    FixedFunctionCube();
}

}  // namespace engine
