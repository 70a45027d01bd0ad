// TSpotLight: creation, the cone's box, volume and tests, the refresh bits,
// the shadow map and its view.
#include "engine/render/spot_light.h"

#include <GL/glew.h>

#include <cmath>
#include <numbers>

#include "engine/mesh/mesh.h"
#include "engine/render/buffer.h"
#include "engine/render/surface_draw.h"
#include "engine/scene/group.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"
#include "engine/texture/texture.h"

namespace engine {

namespace {

// Converts degrees to radians in double precision, because the cone tests below do their
// trigonometry in double.
double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Rows i, j, k (x to z) and translation of two matrices differ.
bool RowsDiffer(const TMat4& a, const TMat4& b) {
  // Returns true when the translation or any entry of the i or j row differs. Floats are compared
  // exactly, so any change counts. RenderShadow passes this to FollowRenderMatrix as its test of
  // whether the light moved.
  return a.tx != b.tx || a.ty != b.ty || a.tz != b.tz || a.ix != b.ix || a.iy != b.iy || a.iz != b.iz || a.jx != b.jx ||
         a.jy != b.jy || a.jz != b.jz;
}

}  // namespace

const ClassInfo& TSpotLight::StaticClass() {
  return DescribeClass<TSpotLight, TLight>("TSpotLight");
}

// Sets the spot defaults before any world work: a shadow eye 0.03 behind the light, a 256 map, and
// one identity entry in projectionMatrix. That entry exists even before CalculateProjectionMatrix
// first runs.
TSpotLight::TSpotLight() {
  style = kSpotStyle;
  muloffset[0] = 1.0f;
  offset[0] = 0.03f;
  shadowMapResolution = 256;
  projectionMatrix.assign(1, TMat4::Identity());
  haslocalaabb = 1;
  SetKey("class", "Spotlight");
  // Made detached (a script's constructor global): it joins nothing.
  if (!world) return;
  // With a world, queries are switched on and the box is built before the light joins the root
  // group. Refresh(nullptr) then marks both caster kinds for the first shadow render.
  EnableQueries();
  UpdateAABB();
  SetGroup(world->root.get(), 0);
  Refresh(nullptr);
}

// Without a current world the constructor returns early, so the light comes back detached. The
// range is set before any parenting.
Ref<TSpotLight> CreateSpotLight(float range, TEntity* parent) {
  Ref<TSpotLight> light = New<TSpotLight>();
  light->SetRange(range);
  if (parent) light->SetParent(parent, 0);
  return light;
}

// Example: an outerconeangle of 45 gives 1, so at range 10 the cone's base half-width is 10.
float TSpotLight::ConeTangent() const { return static_cast<float>(std::tan(Radians(outerconeangle))); }

// ---- volume and tests ------------------------------------------------------------------

void TSpotLight::UpdateVolumes() {
  // Built in its own space along y: a unit pyramid is shifted by -0.5 in y and then scaled. With t
  // 1 and range 10 it becomes 20 wide, 10 tall and 20 deep.
  const float t = ConeTangent();
  Ref<TSolid> solid = SolidPyramid(1, 1, 1);
  solid->Translate(0, -0.5f, 0);
  solid->Scale(2 * t * range, range, 2 * t * range);
  // A proper rotation taking -y along the light's axis: x to its first row,
  // y to minus its third, z to its second.
  const TVec3 i = mat.I().Normalize(), j = mat.J().Normalize(), k = mat.K().Normalize();
  const TVec3 at = mat.Translation();
  // Each vertex is mapped by hand through the normalized axes plus the translation. Because the
  // axes are normalized, the light's scale does not stretch the pyramid.
  for (int n = 0; n < static_cast<int>(solid->vertex.size()); ++n) {
    const TVec3 v = solid->vertex[static_cast<std::size_t>(n)];
    const TVec3 w = i * v.x - k * v.y + j * v.z + at;
    solid->SetVertex(n, w.x, w.y, w.z, 0);
  }
  // Faces are rebuilt only after every vertex has moved, and only then is the solid published as
  // volume. Refresh and RenderShadow call this whenever updatevolumesneeded is set or volume is
  // null.
  solid->UpdateFaces();
  volume = solid;
}

// Skipped when FrustumOnly() is true. Example: t 1 and range 10 give a local box from (-10, -10,
// 0) to (10, 10, 10). That box is taken through mat into aabb before the octree node and the
// parents' boxes are updated.
void TSpotLight::UpdateAABB() {
  if (FrustumOnly()) return;
  const float t = ConeTangent(), r = range;
  localaabb = TAABB::FromCorners(-t * r, -t * r, 0, t * r, t * r, r);
  aabb = localaabb.TForm(&mat, nullptr);
  UpdateOctreeNode();
  InvalidateRecursiveAABB();
}

// Works on a sphere in the light's space. Its depth must lie between -radius and range + radius.
// Its distance from the axis must then be strictly under reach = (radius + z sin a) / cos a.
// Example: a 45, z 10, radius 1 gives 1.414 + 10 = 11.414.
int TSpotLight::QueryVolumeContainsPoint(const TVec3& point, float radius) const {
  const TVec3 p = mat.Inverse().TimesPoint(point);
  if (p.z > range + radius || p.z < -radius) return 0;
  const double outer = Radians(outerconeangle);
  const double reach = (radius + p.z * std::sin(outer)) / std::cos(outer);
  return reach * reach > double(p.x) * p.x + double(p.y) * p.y ? 1 : 0;
}

// Uses the same depth window, but here the reach is tan a times (z + radius). Example: a 45, z 10,
// radius 1 gives 11, a little below QueryVolumeContainsPoint's 11.414 for the same sphere.
float TSpotLight::VolumeContainsPoint(const TVec3& point, float radius) {
  const TVec3 p = mat.Inverse().TimesPoint(point);
  if (p.z > range + radius || p.z < -radius) return 0;
  const double reach = std::tan(Radians(outerconeangle)) * (double(p.z) + radius);
  return reach * reach > double(p.x) * p.x + double(p.y) * p.y ? 1.0f : 0.0f;
}

// Tests the bounding sphere of the mesh box: its centre (cx, cy, cz) and its radius.
int TSpotLight::AffectsMesh(const TMesh& mesh) {
  return QueryVolumeContainsPoint({mesh.aabb.cx, mesh.aabb.cy, mesh.aabb.cz}, mesh.aabb.radius);
}

// Draws the shared cone in the light's frame, t·range wide and range/2 in z. The push and pop keep
// the caller's model-view matrix.
void TSpotLight::DrawQueryGeometry() {
  const float t = ConeTangent();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(mat.Pointer());
  glScalef(t * range, t * range, range * 0.5f);
  render::DrawSurface(*render::ConeSurface());
  glPopMatrix();
}

// The negated tangent scales only the i and j rows; k and the translation stay as in mat. Example:
// a 45 degree cone just flips the sign of the first two rows. The result becomes the single entry
// of projectionMatrix.
void TSpotLight::CalculateProjectionMatrix() {
  const float t = -ConeTangent();
  TMat4 m = mat;
  m.ix *= t, m.iy *= t, m.iz *= t;
  m.jx *= t, m.jy *= t, m.jz *= t;
  projectionMatrix.assign(1, m);
}

// A null mesh means a full refresh: both caster bits are set and nothing is tested. With a mesh,
// the volume is rebuilt if stale. A bit is set only when the pyramid meets the mesh box and both
// castshadows fields carry that bit. Always returns 0.
int TSpotLight::Refresh(const TMesh* mesh) {
  if (!mesh) {
    drawShadowNeeded |= kDynamicCasters | kStaticCasters;
    return 0;
  }
  if (updatevolumesneeded || !volume) {
    UpdateVolumes();
    updatevolumesneeded = 0;
  }
  if (!volume->IntersectsAABB(mesh->aabb)) return 0;
  if ((castshadows & kStaticCasters) && (mesh->castshadows & kStaticCasters)) drawShadowNeeded |= kStaticCasters;
  if ((castshadows & kDynamicCasters) && (mesh->castshadows & kDynamicCasters)) drawShadowNeeded |= kDynamicCasters;
  return 0;
}

// ---- entity ------------------------------------------------------------------------------

LinkRef TSpotLight::AddToGroup(TGroup& g) { return g.spotlights->AddFirst(this); }

// The copy is made by CreateSpotLight with range 10 and no parent, so it joins the current world
// first. CopyTo then brings over the source's settings.
Ref<TEntity> TSpotLight::Copy(int recursive) {
  Ref<TSpotLight> light = CreateSpotLight(10, nullptr);
  CopyTo(*light, recursive);
  return light;
}

// ---- shadow map ---------------------------------------------------------------------------

int TSpotLight::CreateShadowmap() {
  // Buffers are made in order: main, then the static cache (with kStaticCache), then a
  // colour-attached transparent buffer (with kTransparentShadows). Returns 0 at the first one that
  // fails, keeping those already made.
  const int size = shadowMapResolution;
  if (!ShadowSizeFits(size)) return 0;
  shadowbuffer = MakeShadowBuffer(size, 0);
  if (!shadowbuffer) return 0;
  shadowmap = shadowbuffer->depthbuffer;
  if (castshadows & kStaticCache) {
    staticshadowbuffer = MakeShadowBuffer(size, 0);
    if (!staticshadowbuffer) return 0;
  }
  if (castshadows & kTransparentShadows) {
    shadowbuffer2[0] = MakeShadowBuffer(size, kBufferColor0);
    if (!shadowbuffer2[0]) return 0;
  }
  return 1;
}

void TSpotLight::RenderShadow(TCamera& camera) {
  // These Refs hold the light and the camera for the whole render.
  Ref<TEntity> hold(this), holdCamera(&camera);
  if (!EnsureShadowMaps()) return;
  if (updatevolumesneeded || !volume) {
    UpdateVolumes();
    updatevolumesneeded = 0;
  }
  completeUpdateNeeded = 0;
  FollowRenderMatrix(&RowsDiffer);

  CullFrom(camera);
  // Colour writes go off because a shadow map takes depth only.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  if (world) world->ShadowsDrawn += 1;

  // When this scope ends, its callback clears the draw queues and turns colour writes back on.
  const ShadowRenderScope restore(*this, [this] {
    ClearDrawQueues();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  });
  CalculateProjectionMatrix();
  projMode = kPerspective;
  clsmode = kClearDepth;
  // The shadow eye sits a little behind the light, along its axis.
  if (offset[0] != 0) {
    // The offset is taken through mat as a direction, so it follows the light's axis and scale.
    const TVec3 back = mat.TimesVector({0, 0, -offset[0]});
    SetViewMatrix([&] {
      TMat4 m = mat;
      m.tx += back.x, m.ty += back.y, m.tz += back.z;
      return m;
    }());
  }
  // Static casters are redrawn only when a Refresh has set their bit. Clearing drawShadowNeeded
  // afterwards means the next render draws only what later refreshes mark.
  RenderCasterPasses(*shadowbuffer, staticshadowbuffer.get(), (drawShadowNeeded & kStaticCasters) != 0);
  drawShadowNeeded = 0;
}

void TSpotLight::DrawBegin() {
  Ref<TEntity> hold(this);
  // The view's field follows the cone before the frustum is made.
  theta = ConeTangent();
  flippedaxes = 0;
  BeginShadowView(0, 0, shadowMapResolution);
  LoadShadowProjection(theta, true, muloffset[0]);
  LoadShadowDepthState(true, true);
  DetermineVisibleObjects(staticmode);
}

void TSpotLight::DetermineVisibleObjects(int mode) {
  // Each live affected mesh that casts shadows, is shown and passes CasterSelected for this mode
  // draws itself into this light's queues. Terrain shadows are collected last.
  ClearDrawQueues();
  for (const Ref<TMesh>& mesh : LiveAffectedMeshes())
    if (mesh->castshadows != 0 && !mesh->Hidden() && CasterSelected(*mesh, mode)) mesh->Draw(*this, 0);
  CollectTerrainShadows();
}

void TSpotLight::DrawMid() { DrawShadowCasters(false); }

void TSpotLight::DrawZSortObjects() {
  // Runs only with kTransparentShadows set and a transparent buffer made, and uses the theta
  // stored by DrawBegin.
  if (!(castshadows & kTransparentShadows) || !shadowbuffer2[0]) return;
  DrawTransparentShadows(*shadowbuffer2[0], true, theta, true, muloffset[0]);
}

}  // namespace engine
