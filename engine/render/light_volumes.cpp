// The light-volume surfaces every light shares: the cone of the spot lights,
// the sphere of the point lights' occlusion queries and the pyramid of one
// point-light face. They are built once, hold only positions and indices,
// and live for the life of the library.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/platform/graphics.h"
#include "engine/render/light.h"
#include "engine/render/surface_draw.h"
#include "engine/surface/surface.h"

namespace engine {

namespace {

constexpr int kConeSegments = 24;
constexpr int kSphereSegments = 16;

struct Volumes {
  Ref<TSurface> cone, sphere, pyramid;
  bool locked = false;
};

// Never destroyed: no static destructor may outlive the GL context.
Volumes& V() {
  static auto* v = new Volumes;
  return *v;
}

int Vertex(TSurface& s, double x, double y, double z) {
  const float p[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  return s.AddVertex(p, nullptr, nullptr, nullptr);
}

// Adds a triangle of a convex surface wound as the engine winds its
// geometry: (b - a) x (c - b) points away from the inside point.
void OutwardTriangle(TSurface& s, int a, int b, int c, const TVec3& inside) {
  const TVec3 pa = s.GetVertexPosition(a), pb = s.GetVertexPosition(b), pc = s.GetVertexPosition(c);
  const TVec3 u = pb - pa, v = pc - pb;
  const TVec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  const TVec3 out = pa - inside;
  if (n.x * out.x + n.y * out.y + n.z * out.z >= 0)
    s.AddTriangle(a, b, c);
  else
    s.AddTriangle(a, c, b);
}

// A cone with its apex at the origin opening along +z to the disc of radius
// 1 at z = 2, with that disc as its cap: scaled by (t r, t r, r / 2) it is a
// spot light's cone of range r and half-angle atan t.
Ref<TSurface> MakeCone() {
  Ref<TSurface> s = New<TSurface>();
  const TVec3 inside{0, 0, 1.5f};
  const int apex = Vertex(*s, 0, 0, 0);
  const int centre = Vertex(*s, 0, 0, 2);
  int rim[kConeSegments];
  for (int k = 0; k < kConeSegments; ++k) {
    const double a = 2 * std::numbers::pi * k / kConeSegments;
    rim[k] = Vertex(*s, std::cos(a), std::sin(a), 2);
  }
  for (int k = 0; k < kConeSegments; ++k) {
    const int next = rim[(k + 1) % kConeSegments];
    OutwardTriangle(*s, apex, rim[k], next, inside);
    OutwardTriangle(*s, centre, rim[k], next, inside);
  }
  return s;
}

// A sphere of radius 0.5 about the origin in rings of latitude.
Ref<TSurface> MakeSphere() {
  Ref<TSurface> s = New<TSurface>();
  const int rings = kSphereSegments / 2;
  const int top = Vertex(*s, 0, 0.5, 0);
  const int bottom = Vertex(*s, 0, -0.5, 0);
  auto at = [&](int ring, int k) { return 2 + (ring - 1) * kSphereSegments + (k % kSphereSegments); };
  for (int ring = 1; ring < rings; ++ring) {
    const double lat = std::numbers::pi * ring / rings;
    for (int k = 0; k < kSphereSegments; ++k) {
      const double lon = 2 * std::numbers::pi * k / kSphereSegments;
      Vertex(*s, 0.5 * std::sin(lat) * std::cos(lon), 0.5 * std::cos(lat), 0.5 * std::sin(lat) * std::sin(lon));
    }
  }
  const TVec3 inside{0, 0, 0};
  for (int k = 0; k < kSphereSegments; ++k) {
    OutwardTriangle(*s, top, at(1, k), at(1, k + 1), inside);
    OutwardTriangle(*s, bottom, at(rings - 1, k), at(rings - 1, k + 1), inside);
    for (int ring = 1; ring + 1 < rings; ++ring) {
      OutwardTriangle(*s, at(ring, k), at(ring + 1, k), at(ring + 1, k + 1), inside);
      OutwardTriangle(*s, at(ring, k), at(ring + 1, k + 1), at(ring, k + 1), inside);
    }
  }
  return s;
}

// One face of a point light: the apex at the origin, the base at z = -1.
// The face matrices of the light pass mirror it into place.
Ref<TSurface> MakePyramid() {
  Ref<TSurface> s = New<TSurface>();
  Vertex(*s, 0, 0, 0);
  Vertex(*s, -0.5, -0.5, -1);
  Vertex(*s, 0.5, -0.5, -1);
  Vertex(*s, 0.5, 0.5, -1);
  Vertex(*s, -0.5, 0.5, -1);
  const int triangles[6][3] = {{0, 2, 1}, {0, 3, 2}, {0, 4, 3}, {0, 1, 4}, {1, 2, 3}, {3, 4, 1}};
  for (const auto& t : triangles) s->AddTriangle(t[0], t[1], t[2]);
  return s;
}

void Finish(TSurface& s) {
  s.UpdateAABB();
  if (!s.Check()) {
    std::printf("Spotlight volume surface error.\n");
    std::fflush(stdout);
  }
}

// The surfaces go to the graphics card once a context is open.
void LockWhenReady() {
  Volumes& v = V();
  if (v.locked || !platform::GraphicsOpen()) return;
  v.locked = true;
  for (TSurface* s : {v.cone.get(), v.sphere.get(), v.pyramid.get()}) s->Lock();
}

}  // namespace

void TLight::InitQuerySurfaces() {
  Volumes& v = V();
  if (!v.cone) {
    v.cone = MakeCone();
    v.sphere = MakeSphere();
    v.pyramid = MakePyramid();
    for (TSurface* s : {v.cone.get(), v.sphere.get(), v.pyramid.get()}) Finish(*s);
  }
  LockWhenReady();
}

namespace render {

TSurface* ConeSurface() {
  TLight::InitQuerySurfaces();
  return V().cone.get();
}

TSurface* SphereSurface() {
  TLight::InitQuerySurfaces();
  return V().sphere.get();
}

TSurface* PyramidSurface() {
  TLight::InitQuerySurfaces();
  return V().pyramid.get();
}

void DrawVolumeSurface(TSurface& surface) { DrawSurface(surface); }

}  // namespace render

}  // namespace engine
