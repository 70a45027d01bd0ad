// TCamera's debug drawings: lines in world space with the fixed-function
// colour, drawn with the guide program ("abstract::guide.vert" and
// "abstract::guide.frag", loaded at first use; without it the lines go
// through the fixed-function pipeline). Also the scene's wire-box drawer,
// which the octree walk uses for the scene-graph drawing.
#include <GL/glew.h>

#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/material/shader_commands.h"
#include "engine/physics/physics_binding.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/spot_light.h"
#include "engine/scene/body.h"
#include "engine/scene/entity_commands.h"
#include "engine/scene/hooks.h"
#include "engine/scene/list.h"
#include "engine/scene/scene_viewer.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

struct GuideState {
  Ref<TShader> program;
  bool tried = false;
};
// Never destroyed: no static destructor may outlive the GL context.
GuideState& Guide() {
  static auto* s = new GuideState;
  return *s;
}

// Makes the guide program current; a program that does not load is tried
// once and then left out.
void UseGuide() {
  GuideState& g = Guide();
  if (!g.tried) {
    g.tried = true;
    try {
      g.program = LoadShader("abstract::guide.vert", "abstract::guide.frag", "", 120);
    } catch (const EngineError&) {
      g.program = nullptr;
    }
    if (!g.program) log::Warning("The debug drawings go on without the guide shader.");
  }
  SetShader(g.program.get());
}

void White() { glColor4f(1, 1, 1, 1); }

void LineLoopCallback(void*, int vertexCount, const float* faces, int) {
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < vertexCount; ++i) glVertex3fv(faces + 3 * i);
  glEnd();
}

// A circle of radius r about the centre in the plane of two axes (0 x, 1 y,
// 2 z), as 17 points at i/16 of a turn.
void Circle(const TVec3& centre, float r, int a, int b) {
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i <= 16; ++i) {
    const double angle = i / 16.0 * 2 * std::numbers::pi;
    float p[3] = {centre.x, centre.y, centre.z};
    p[a] += static_cast<float>(std::cos(angle) * r);
    p[b] += static_cast<float>(std::sin(angle) * r);
    glVertex3fv(p);
  }
  glEnd();
}

void PointLightHelper(const TLight& light) {
  const TVec3 c = light.mat.Translation();
  const float r = light.range;
  Circle(c, r, 0, 2);
  Circle(c, r, 0, 1);
  Circle(c, r, 1, 2);
  glBegin(GL_LINES);
  glVertex3f(c.x - r, c.y, c.z);
  glVertex3f(c.x + r, c.y, c.z);
  glVertex3f(c.x, c.y - r, c.z);
  glVertex3f(c.x, c.y + r, c.z);
  glVertex3f(c.x, c.y, c.z - r);
  glVertex3f(c.x, c.y, c.z + r);
  glEnd();
}

// The spot light's outer cone angle in degrees (0 for any other light).
float OuterConeAngle(const TLight& light) {
  auto* spot = dynamic_cast<const TSpotLight*>(&light);
  return spot ? spot->outerconeangle : 0;
}

void SpotLightHelper(const TLight& light) {
  const float r = light.range;
  const float radius = static_cast<float>(std::tan(OuterConeAngle(light) * std::numbers::pi / 180.0) * r);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(light.mat.Pointer());
  Circle({0, 0, r}, radius, 0, 1);
  glBegin(GL_LINES);
  for (int i = 0; i <= 16; ++i) {
    const double angle = i / 16.0 * 2 * std::numbers::pi;
    glVertex3f(0, 0, 0);
    glVertex3f(static_cast<float>(std::cos(angle) * radius), static_cast<float>(std::sin(angle) * radius), r);
  }
  glVertex3f(0, 0, 0);
  glVertex3f(0, 0, r);
  glVertex3f(-radius, 0, r);
  glVertex3f(radius, 0, r);
  glVertex3f(0, -radius, r);
  glVertex3f(0, radius, r);
  glEnd();
  glPopMatrix();
}

void WireBox(const TAABB& box, const TVec4* colour) {
  UseGuide();
  if (colour) glColor4f(colour->x, colour->y, colour->z, colour->w);
  render::DrawBoxEdges(box);
  White();
}

}  // namespace

void TCamera::DrawPhysics() {
  TWorld* w = world.get();
  if (!w || !w->newtonWorld || !physics::LibraryLoaded()) return;
  UseGuide();
  // The walk reads raw bodies: nothing may be reclaimed under it.
  CollectorHold noReclaim;
  for (NewtonBody* body = physics::NewtonWorldGetFirstBody(w->newtonWorld); body;
       body = physics::NewtonWorldGetNextBody(w->newtonWorld, body)) {
    auto* e = static_cast<TEntity*>(physics::NewtonBodyGetUserData(body));
    if (e) {
      if (e->GetClass() == kClassTerrain || e->Hidden()) continue;
      if (auto* b = dynamic_cast<TBody*>(e)) {
        if (b->Active())
          glColor4f(0, 1, 0, 1);
        else
          glColor4f(1, 0, 0, 1);
      }
    }
    float matrix[16];
    physics::NewtonBodyGetMatrix(body, matrix);
    if (NewtonCollision* shape = physics::NewtonBodyGetCollision(body))
      physics::NewtonCollisionForEachPolygonDo(shape, matrix, &LineLoopCallback, nullptr);
  }
  White();
}

void TCamera::DrawAABBs() {
  TWorld* w = world.get();
  if (!w) return;
  UseGuide();
  for (const Ref<TEntity>& e : w->entities->Items<TEntity>()) {
    if (!e->valid || e->Hidden() || e->GetClass() == kClassTerrain || e->Culled(*this)) continue;
    if (e->parent) {
      glColor4f(0.5f, 0.5f, 1, 1);
      render::DrawBoxEdges(e->aabb);
    } else {
      glColor4f(1, 0.75f, 0, 1);
      render::DrawBoxEdges(e->recursiveaabb);
    }
  }
  White();
}

void TCamera::DrawLightHelpers() {
  TWorld* w = world.get();
  if (!w) return;
  UseGuide();
  glColor4f(1, 1, 0, 1);
  for (const Ref<TLight>& light : w->lights->Items<TLight>()) {
    if (!light->valid || light->Hidden() || light->Culled(*this)) continue;
    if (light->GetClass() == kClassPointLight)
      PointLightHelper(*light);
    else if (light->GetClass() == kClassSpotLight)
      SpotLightHelper(*light);
  }
  White();
}

void TCamera::DrawBones() {
  TWorld* w = world.get();
  if (!w) return;
  SetShader(nullptr);
  glColor4f(0, 0, 1, 1);
  glBegin(GL_LINES);
  for (const Ref<TEntity>& e : w->entities->Items<TEntity>()) {
    if (e->GetClass() != kClassBone || !e->parent) continue;
    const TVec3 from = e->parent->mat.Translation(), to = e->mat.Translation();
    glVertex3f(from.x, from.y, from.z);
    glVertex3f(to.x, to.y, to.z);
  }
  glEnd();
  White();
}

namespace render {

void DrawBoxEdges(const TAABB& b) {
  // The bottom and top rings, then the four uprights.
  for (float y : {b.y0, b.y1}) {
    glBegin(GL_LINE_LOOP);
    glVertex3f(b.x0, y, b.z0);
    glVertex3f(b.x1, y, b.z0);
    glVertex3f(b.x1, y, b.z1);
    glVertex3f(b.x0, y, b.z1);
    glEnd();
  }
  glBegin(GL_LINES);
  const float corners[4][2] = {{b.x0, b.z0}, {b.x1, b.z0}, {b.x0, b.z1}, {b.x1, b.z1}};
  for (const auto& c : corners) {
    glVertex3f(c[0], b.y0, c[1]);
    glVertex3f(c[0], b.y1, c[1]);
  }
  glEnd();
}

void InstallWireBoxDrawer() { scene::Hooks().view.drawWireBox = &WireBox; }

}  // namespace render

}  // namespace engine
