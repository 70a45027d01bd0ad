// TCorona: creation, freeing, copying, the per-camera fade by occlusion
// queries and the sprite's drawing; the corona commands' script functions.
#include "engine/render/corona.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.h"
#include "engine/core/math_util.h"
#include "engine/material/material.h"
#include "engine/material/shader_commands.h"
#include "engine/platform/apptime.h"
#include "engine/platform/query.h"
#include "engine/render/camera.h"
#include "engine/render/draw_queues.h"
#include "engine/render/emitter.h"
#include "engine/render/sprite_draw.h"
#include "engine/scene/entity_commands.h"
#include "engine/scene/group.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

constexpr float kNearFade = 75;
constexpr float kFarFade = 100;

struct CoronaState {
  Ref<TShader> program;
  // Every corona alive, for the cameras that are freed.
  std::set<TCorona*> live;
};

// Lives for the library's life (never destroyed).
CoronaState& CoronaS() {
  static auto* s = new CoronaState;
  return *s;
}

// The corona program, loaded at first use. A corona that cannot be drawn is
// an engine error.
TShader& CoronaShader() {
  return render::SpriteProgram(CoronaS().program, "abstract::corona.vert", "abstract::corona.frag",
                               "Failed to load shader.");
}

// Issues the corona's next query for the camera, with occlusion culling on
// for the call whatever the switch says, and without the view's alpha test
// (the point's colour is not what is counted).
void IssueQuery(TCorona& corona, TCamera& camera) {
  const int culling = RenderView::OcclusionCulling();
  const GLboolean alphaTest = glIsEnabled(GL_ALPHA_TEST);
  RenderView::SetOcclusionCulling(1);
  glDisable(GL_ALPHA_TEST);
  try {
    corona.PerformQuery(camera);
  } catch (...) {
    RenderView::SetOcclusionCulling(culling);
    if (alphaTest) glEnable(GL_ALPHA_TEST);
    throw;
  }
  RenderView::SetOcclusionCulling(culling);
  if (alphaTest) glEnable(GL_ALPHA_TEST);
}

}  // namespace

const ClassInfo& TCoronaCameraLink::StaticClass() {
  return DescribeClass<TCoronaCameraLink, Object>("TCoronaCameraLink");
}

const ClassInfo& TCorona::StaticClass() {
  return DescribeClass<TCorona, TEntity>("TCorona");
}

// ---- the entity --------------------------------------------------------------------

TCorona::TCorona() {
  coronalink = world->coronas->AddFirst(this);
  viewDistance1 = kNearFade;
  viewDistance2 = kFarFade;
  countrenderableentities = 1;
  SetGroup(world->root.get(), 0);
  CoronaS().live.insert(this);
  UpdateAABB();
}

TCorona::~TCorona() { CoronaS().live.erase(this); }

void TCorona::Free() {
  if (!valid) return;
  Ref<TEntity> hold(this);
  coronalink.Remove();
  cameramap.clear();
  TEntity::Free();
}

void TCorona::MoveWorldLists(TWorld&, TWorld& to) {
  if (coronalink.Linked()) {
    coronalink.Remove();
    coronalink = to.coronas->AddFirst(this);
  }
}

LinkRef TCorona::AddToGroup(TGroup& g) { return g.coronas->AddFirst(this); }

Ref<TEntity> TCorona::Copy(int recursive) {
  Ref<TCorona> c = New<TCorona>();
  CopyTo(*c, recursive);
  return c;
}

void TCorona::CopyTo(TEntity& dest, int recursive) {
  Ref<TEntity> hold(&dest);
  if (auto* c = dynamic_cast<TCorona*>(&dest)) {
    c->radius = radius;
    c->radius1 = radius1;
    c->radius2 = radius2;
    c->visible = visible;
    c->occlusionfade = occlusionfade;
  }
  TEntity::CopyTo(dest, recursive);
  dest.UpdateAABB();
}

void TCorona::HideUpdate() {
  for (auto& [camera, link] : cameramap) link->a = 0;
  TEntity::HideUpdate();
}

void TCorona::UpdateAABB() {
  const float r = std::max(radius1, radius2);
  aabb = TAABB::FromCorners(mat.tx - r, mat.ty - r, mat.tz - r, mat.tx + r, mat.ty + r, mat.tz + r);
  aabb.radius = r;
  UpdateOctreeNode();
  InvalidateRecursiveAABB();
}

void TCorona::DrawQueryGeometry() {
  glBegin(GL_POINTS);
  glVertex3f(mat.tx, mat.ty, mat.tz);
  glEnd();
}

void TCorona::Draw(RenderView& view, int drawChildren) {
  Ref<TEntity> hold(this);
  // Coronas glow; they cast no shadows.
  if (!view.IsLight())
    if (DrawQueues* queues = DrawQueues::Of(view)) queues->CoronaDrawQueue.emplace_back(this);
  TEntity::Draw(view, drawChildren);
}

void TCorona::ForgetCamera(const TCamera& camera) {
  cameramap.erase(&camera);
  ClearQueries(&camera);
}

// ---- fading and drawing ------------------------------------------------------------

void TCorona::SetRadius(float r1, float r2) {
  radius1 = r1;
  radius2 = r2 == -1 ? r1 : r2;
  UpdateAABB();
}

int TCorona::UpdateVisibility(TCamera& camera) {
  visible = 0;
  const Object* key = &camera;
  TQuery* q = GetQuery(key, 0);
  // The newer query still counting: the older one may have answered.
  if (q && !q->Available()) q = GetQuery(key, 1);
  if (!q) {
    IssueQuery(*this, camera);
    return 0;
  }
  if (!q->Available()) return 0;
  if (q->GetResult() > 0) visible = 1;
  IssueQuery(*this, camera);
  return visible;
}

float TCorona::Update(TCamera& camera) {
  Ref<TCoronaCameraLink>& link = cameramap[&camera];
  if (!link) link = New<TCoronaCameraLink>();
  const float d = scene::EntityDistance(*this, camera);
  angle = d / 100.0f * 360.0f;
  const float nearFade = viewDistance1, farFade = viewDistance2;
  const float f = farFade > 0 ? d / farFade : 1.0f;
  radius = radius1 * (1.0f - f) + f * radius2;
  float fade = 1;
  if (farFade > 0) {
    // A band of no width is a hard edge at its far end.
    fade = farFade > nearFade ? std::clamp(1.0f - (d - nearFade) / (farFade - nearFade), 0.0f, 1.0f)
                              : (d <= farFade ? 1.0f : 0.0f);
  }
  if (fade > 0)
    UpdateVisibility(camera);
  else
    visible = 0;
  const float step = kFadeStep * apptime::Speed();
  link->a = std::clamp(link->a + (visible ? step : -step), 0.0f, 1.0f);
  return fade * link->a;
}

void TCorona::Render(TCamera& camera) {
  Ref<TEntity> hold(this);
  const float alpha = Update(camera);
  if (!(alpha > 0)) return;
  TShader& program = CoronaShader();

  // Depth-tested like the rest of the camera's view (nearer geometry hides
  // the quad; the fade above answers only for its centre), and added to
  // what lies below unless the material blends otherwise.
  const render::SpriteDrawState state(true);
  SetShader(&program);
  TMaterial* m =
      material && material->IsA(TMaterial::StaticClass()) ? static_cast<TMaterial*>(material.get()) : nullptr;
  TVec4 tint{1, 1, 1, 1};
  if (m) {
    m->Enable();
    if (m->reference) tint = m->reference->color;
  }
  glColor4f(color.x * tint.x, color.y * tint.y, color.z * tint.z, color.w * tint.w * alpha * occlusionfade);

  // Turned to face the camera.
  const TVec3 at = mat.Translation();
  const TVec3 d = camera.GetPosition(1) - at;
  const float yaw = static_cast<float>(ATan2Deg(-d.x, d.z));
  const float pitch = static_cast<float>(ATan2Deg(-d.y, std::sqrt(double(d.x) * d.x + double(d.z) * d.z)));
  TMat4 sprite = TMat4::FromYawPitchRoll(yaw, pitch, 0);
  sprite.tx = at.x, sprite.ty = at.y, sprite.tz = at.z;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(sprite.Pointer());
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-radius, -radius, 0);
  glTexCoord2f(1, 0);
  glVertex3f(radius, -radius, 0);
  glTexCoord2f(1, 1);
  glVertex3f(radius, radius, 0);
  glTexCoord2f(0, 1);
  glVertex3f(-radius, radius, 0);
  glEnd();
  glPopMatrix();
  if (m) m->Disable();
}

// ---- commands ----------------------------------------------------------------------

Ref<TCorona> CreateCorona(TEntity* parent) {
  Ref<TCorona> c = New<TCorona>();
  if (parent) c->SetParent(parent, 0);
  return c;
}

namespace render {

void ForgetCoronaCamera(const TCamera& camera) {
  // A copy: forgetting touches nothing that adds or removes coronas, but the
  // walk must not depend on it.
  const std::set<TCorona*> coronas = CoronaS().live;
  for (TCorona* c : coronas) c->ForgetCamera(camera);
}

}  // namespace render

}  // namespace engine
