// TPointLight: creation, the face tables, the box and cull tests, the face
// volumes and refresh bits, and the shadow maps with their six views.
#include "engine/render/point_light.h"

#include <GL/glew.h>

#include <cmath>

#include "engine/mesh/mesh.h"
#include "engine/render/buffer.h"
#include "engine/render/surface_draw.h"
#include "engine/scene/group.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"
#include "engine/texture/texture.h"

namespace engine {

namespace {

// One face view: its volume, its view direction and up vector, which
// component of the first row of its matrix is negated, and the axis and sign
// the shadow offset moves the eye along.
struct Pass {
  // Index into the light's `volume` array. This order differs from the face order of the table.
  int volume;
  TVec3 direction, up;
  int negated;  // 0 x, 2 z
  int axis;     // 0 x, 1 y, 2 z
  float sign;
};

// Face 0, for example, looks along +x with up −y, negates z of the matrix's first row, and its
// shadow shift moves the eye along +x.
const Pass kPasses[TPointLight::kFaces] = {
    {4, {1, 0, 0}, {0, -1, 0}, 2, 0, 1},  {1, {0, 0, 1}, {0, -1, 0}, 0, 2, -1}, {5, {-1, 0, 0}, {0, -1, 0}, 2, 0, -1},
    {0, {0, 0, -1}, {0, -1, 0}, 0, 2, 1}, {2, {0, -1, 0}, {0, 0, -1}, 0, 1, 1}, {3, {0, 1, 0}, {0, 0, 1}, 0, 1, -1},
};

// Out-of-range pass numbers fall back to face 0.
const Pass& PassAt(int pass) { return kPasses[pass < 0 || pass >= TPointLight::kFaces ? 0 : pass]; }

// Sets the three rows of the rotation part only; the translation stays at identity.
TMat4 Rows(const TVec3& i, const TVec3& j, const TVec3& k) {
  TMat4 m = TMat4::Identity();
  m.ix = i.x, m.iy = i.y, m.iz = i.z;
  m.jx = j.x, m.jy = j.y, m.jz = j.z;
  m.kx = k.x, m.ky = k.y, m.kz = k.z;
  return m;
}

}  // namespace

const ClassInfo& TPointLight::StaticClass() {
  return DescribeClass<TPointLight, TLight>("TPointLight");
}

// A new light needs all its faces drawn, starts with maps of 256 and uses a depth multiplier of
// 0.96.
TPointLight::TPointLight() {
  style = kPointStyle;
  drawShadowNeeded = kAllFaces;
  shadowMapResolution = 256;
  muloffset[0] = 0.96f;
  offset[0] = 0;
  projectionMatrix.assign(kFaces, TMat4::Identity());
  SetKey("class", "Pointlight");
  // Made detached (a script's constructor global): it joins nothing.
  if (!world) return;
  EnableQueries();
  UpdateAABB();
  SetGroup(world->root.get(), 0);
}

Ref<TPointLight> CreatePointLight(float range, TEntity* parent) {
  Ref<TPointLight> light = New<TPointLight>();
  light->SetRange(range);
  if (parent) light->SetParent(parent, 0);
  return light;
}

// ---- the face tables ---------------------------------------------------------------

int TPointLight::PassVolume(int pass) { return PassAt(pass).volume; }
TVec3 TPointLight::PassDirection(int pass) { return PassAt(pass).direction; }

TMat4 TPointLight::FaceMatrix(int pass, const TVec3& position, float shift) {
  const Pass& p = PassAt(pass);
  TMat4 m = TMat4::FromDirection(p.direction, p.up);
  float* first = m.Pointer();
  first[p.negated] = -first[p.negated];
  TVec3 eye = position;
  float* e = &eye.x;
  e[p.axis] += p.sign * shift;
  m.tx = eye.x, m.ty = eye.y, m.tz = eye.z;
  m.tw = 1;
  return m;
}

// Face numbers outside 0 to 4 all take the default case.
TMat4 TPointLight::LookupMatrix(int face) {
  TMat4 m;
  switch (face) {
    case 0:
      m = TMat4::FromDirection({-1, 0, 0}, {0, 1, 0});
      m.kx = -m.kx;
      break;
    case 1:
      m = TMat4::FromDirection({0, 0, -1}, {0, 1, 0});
      m.kz = -m.kz;
      break;
    case 2:
      m = TMat4::FromDirection({1, 0, 0}, {0, 1, 0});
      m.kx = -m.kx;
      break;
    case 3:
      m = TMat4::FromDirection({0, 0, 1}, {0, 1, 0});
      m.kz = -m.kz;
      break;
    case 4:
      m = Rows({-1, 0, 0}, {0, 0, -1}, {0, 1, 0});
      break;
    default:
      m = Rows({-1, 0, 0}, {0, 0, 1}, {0, -1, 0});
      break;
  }
  return m;
}

// As in LookupMatrix, any face other than 0 to 4 takes the default case.
TMat4 TPointLight::VolumeMatrix(int face) {
  TMat4 m;
  switch (face) {
    case 0:
      m = TMat4::FromDirection({1, 0, 0}, {0, -1, 0});
      m.iz = -m.iz;
      break;
    case 1:
      m = TMat4::FromDirection({0, 0, -1}, {0, -1, 0});
      m.ix = -m.ix;
      break;
    case 2:
      m = TMat4::FromDirection({-1, 0, 0}, {0, -1, 0});
      m.iz = -m.iz;
      break;
    case 3:
      m = TMat4::FromDirection({0, 0, 1}, {0, -1, 0});
      m.ix = -m.ix;
      break;
    case 4:
      m = Rows({-1, 0, 0}, {0, 0, 1}, {0, 1, 0});
      break;
    default:
      m = Rows({-1, 0, 0}, {0, 0, -1}, {0, -1, 0});
      break;
  }
  return m;
}

// ---- volumes and refresh bits -----------------------------------------------------------

void TPointLight::UpdateVolumes() {
  // The volumes are rebuilt in world space around the light's translation. Each is stored under
  // the table's volume index, not under its face number.
  const TVec3 at = mat.Translation();
  for (int p = 0; p < kFaces; ++p) {
    // The pyramid of side 1 with its apex at the origin and its base at
    // y = -1, scaled to the face's reach and turned so that -y runs along
    // the face's direction.
    Ref<TSolid> solid = SolidPyramid(1, 1, 1);
    solid->Translate(0, -0.5f, 0);
    solid->Scale(2 * range, range, 2 * range);
    const TVec3 down = kPasses[p].direction;
    // Columns of a proper rotation taking (0, -1, 0) to `down`.
    const TVec3 y{-down.x, -down.y, -down.z};
    // This picks a helper axis that is never parallel to `down`. For down (1,0,0): y is (−1,0,0),
    // x is (0,1,0) and z is (0,0,1), so the vertex (0,−1,0) lands on (1,0,0).
    const TVec3 x = std::abs(down.y) > 0.5f ? TVec3{1, 0, 0} : TVec3{0, 1, 0};
    const TVec3 z = x.Cross(y);
    for (int n = 0; n < static_cast<int>(solid->vertex.size()); ++n) {
      const TVec3 v = solid->vertex[static_cast<std::size_t>(n)];
      const TVec3 w = x * v.x + y * v.y + z * v.z + at;
      solid->SetVertex(n, w.x, w.y, w.z, 0);
    }
    solid->UpdateFaces();
    volume[static_cast<std::size_t>(kPasses[p].volume)] = solid;
  }
}

// A null mesh marks every face for the light's caster modes. A mesh whose box holds the light
// marks every face. Otherwise only faces whose volume meets the mesh's box are marked; static
// casters set both bits of a face and dynamic casters only its dynamic bit. The result is always
// 0.
int TPointLight::Refresh(const TMesh* mesh) {
  if (!mesh) {
    if (castshadows & kStaticCasters) drawShadowNeeded |= kAllFaces;
    if (castshadows & kDynamicCasters) drawShadowNeeded |= kDynamicFaces;
    return 0;
  }
  const bool statics = (mesh->castshadows & kStaticCasters) && (castshadows & kStaticCasters);
  const bool dynamic = (mesh->castshadows & kDynamicCasters) && (castshadows & kDynamicCasters);
  if (mesh->aabb.IntersectsPoint(mat.Translation(), 0)) {
    if (statics) drawShadowNeeded |= kAllFaces;
    if (dynamic) drawShadowNeeded |= kDynamicFaces;
    return 0;
  }
  if (updatevolumesneeded) {
    UpdateVolumes();
    updatevolumesneeded = 0;
  }
  for (int v = 0; v < kFaces; ++v) {
    const Ref<TSolid>& solid = volume[static_cast<std::size_t>(v)];
    if (!solid || !solid->IntersectsAABB(mesh->aabb)) continue;
    if (statics) drawShadowNeeded |= DynamicBit(v) | StaticBit(v);
    if (dynamic) drawShadowNeeded |= DynamicBit(v);
  }
  return 0;
}

// ---- entity -------------------------------------------------------------------------------

LinkRef TPointLight::AddToGroup(TGroup& g) { return g.pointlights->AddFirst(this); }

Ref<TEntity> TPointLight::Copy(int recursive) {
  Ref<TPointLight> light = CreatePointLight(10, nullptr);
  CopyTo(*light, recursive);
  return light;
}

// A frustum-only light keeps its box. Otherwise the box is a cube of half-side range about the
// light; for example, x 1 and range 5 give x from −4 to 6.
void TPointLight::UpdateAABB() {
  if (FrustumOnly()) return;
  const TVec3 p = mat.Translation();
  aabb = TAABB{};
  aabb.x0 = p.x - range, aabb.y0 = p.y - range, aabb.z0 = p.z - range;
  aabb.x1 = p.x + range, aabb.y1 = p.y + range, aabb.z1 = p.z + range;
  aabb.Update();
  aabb.radius = range;
  UpdateOctreeNode();
  InvalidateRecursiveAABB();
}

// Returns 1 when the box misses the light's cube.
int TPointLight::CullsAABB(const TAABB& box) { return aabb.IntersectsAABB(box, 0) ? 0 : 1; }

// The test uses a sphere about the box centre with radius range plus the given radius. A point
// exactly at that distance is kept, not culled.
int TPointLight::CullsPoint(const TVec3& point, float radius) {
  const double dx = double(point.x) - aabb.cx, dy = double(point.y) - aabb.cy, dz = double(point.z) - aabb.cz;
  const double reach = double(range) + radius;
  return dx * dx + dy * dy + dz * dz > reach * reach ? 1 : 0;
}

// The comparison is strict, so a point exactly at range plus radius counts as outside.
int TPointLight::QueryVolumeContainsPoint(const TVec3& p, float radius) const {
  const TVec3 at = mat.Translation();
  const double dx = double(p.x) - at.x, dy = double(p.y) - at.y, dz = double(p.z) - at.z;
  const double reach = double(range) + radius;
  return dx * dx + dy * dy + dz * dz < reach * reach ? 1 : 0;
}

void TPointLight::DrawQueryGeometry() {
  const TVec3 at = mat.Translation();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(at.x, at.y, at.z);
  // The query sphere has radius 0.5, so a scale of 2 × range gives the light's range.
  glScalef(2 * range, 2 * range, 2 * range);
  render::DrawSurface(*render::SphereSurface());
  glPopMatrix();
}

// ---- shadow maps ----------------------------------------------------------------------------

int TPointLight::CreateShadowmap() {
  // Returns 0 when the size does not fit or any buffer fails. Buffers already made are left in
  // place; EnsureShadowMaps drops them. Static-cache and transparent-colour buffers are made only
  // when the light has those flags.
  const int size = shadowMapResolution;
  if (!ShadowSizeFits(size)) return 0;
  for (int i = 0; i < kFaces; ++i) {
    const auto n = static_cast<std::size_t>(i);
    faceshadowbuffer[n] = MakeShadowBuffer(size, 0);
    if (!faceshadowbuffer[n]) return 0;
    faceshadowbuffer[n]->depthbuffer->Clamp(1, 1, 1);
    if (castshadows & kStaticCache) {
      facestaticshadowbuffer[n] = MakeShadowBuffer(size, 0);
      if (!facestaticshadowbuffer[n]) return 0;
      facestaticshadowbuffer[n]->depthbuffer->Clamp(1, 1, 1);
    }
    if (castshadows & kTransparentShadows) {
      shadowbuffer2[n] = MakeShadowBuffer(size, kBufferColor0);
      if (!shadowbuffer2[n]) return 0;
    }
  }
  return 1;
}

void TPointLight::DropShadowMaps() {
  // The base class's maps go first, then each face's buffer and static buffer.
  TLight::DropShadowMaps();
  for (Ref<TBuffer>& b : faceshadowbuffer) render::ReleaseBuffer(b);
  for (Ref<TBuffer>& b : facestaticshadowbuffer) render::ReleaseBuffer(b);
}

}  // namespace engine
