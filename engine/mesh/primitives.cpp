// The primitive mesh builders. Angles are degrees; trigonometry runs in
// double precision and is stored as float.
#include "engine/mesh/primitives.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/mesh/mesh.h"
#include "engine/surface/surface.h"

namespace engine {

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;
constexpr int kMinSphereSegments = 2;
// Segment counts above this are turned down quietly; counts from kMaxSphereSegments + 1 up to this
// one get the warning instead.
constexpr int kMaxSphereSegmentsAsked = 100;
constexpr int kMinRoundSegments = 3;
constexpr int kMaxConeSegments = 100;

// Angles are reduced to one turn first, so that a ring's closing vertex
// (at 360 degrees past its first) lands exactly on the first.
double Cos(double degrees) { return std::cos(std::fmod(degrees, 360.0) * kDegrees); }
double Sin(double degrees) { return std::sin(std::fmod(degrees, 360.0) * kDegrees); }

// The angle of ring vertex k of s around the y axis, starting at 90.
double RingAngle(int k, int s) { return 90 + 360.0 * k / s; }

// Adds one vertex, with its position, normal and texture set 0 coordinates narrowed to float and
// no colour, and returns its index for AddTriangle.
int Vertex(TSurface& s, double x, double y, double z, double nx, double ny, double nz, double u, double v) {
  const float p[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  const float n[3] = {static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz)};
  const float t[2] = {static_cast<float>(u), static_cast<float>(v)};
  return s.AddVertex(p, n, t, nullptr);
}

// Zero normal: the sphere sets its normals after scaling, and the cone computes its normals with
// UpdateNormals.
int Vertex(TSurface& s, double x, double y, double z, double u, double v) {
  return Vertex(s, x, y, z, 0, 0, 0, u, v);
}

// The point of the unit sphere at longitude theta and angle phi from the
// top.
struct SpherePoint {
  double x, y, z;
};
// For example, P(90, 90) = (-1·0, 0, 1·1) = (0, 0, 1), and phi 0 gives the top (0, 1, 0).
SpherePoint P(double theta, double phi) { return {-Sin(phi) * Cos(theta), Cos(phi), Sin(phi) * Sin(theta)}; }

int Vertex(TSurface& s, const SpherePoint& p, double u, double v) { return Vertex(s, p.x, p.y, p.z, u, v); }

}  // namespace

long long SphereVertexCount(int segments) {
  const long long s = segments, n = 2 * s;
  // At 2 segments, each of the 4 slices has 4 vertices: 16. Otherwise each of the 2s slices has 6
  // pole vertices plus 4 for each of its s - 2 bands. For example, 90 segments give 180 × 358 =
  // 64440, within 65535, and 91 segments give 182 × 362 = 65884, which is past it.
  return s == 2 ? 16 : n * (6 + 4 * (s - 2));
}

// Two rings of s + 1 vertices, the last a closing duplicate. 32766 segments give 65534 vertices,
// and 32767 would give 65536.
long long CylinderSideVertexCount(int segments) { return 2 * (static_cast<long long>(segments) + 1); }

Ref<TMesh> CreatePlane(TEntity* parent) {
  Ref<TMesh> mesh = CreateMesh(parent);
  TSurface& s = *mesh->AddSurface(nullptr);
  // x, z, u, v
  static const float table[4][4] = {{-1, -1, 1, 1}, {-1, 1, 0, 1}, {1, 1, 0, 0}, {1, -1, 1, 0}};
  // Normal (0, 1, 0) for each corner; the triangles 0-1-2 and 2-3-0 share the diagonal from corner
  // 0 to corner 2.
  for (const auto& v : table) Vertex(s, v[0], 0, v[1], 0, 1, 0, v[2], v[3]);
  s.AddTriangle(0, 1, 2);
  s.AddTriangle(2, 3, 0);
  mesh->Update();
  return mesh;
}

Ref<TMesh> CreateCube(TEntity* parent) {
  Ref<TMesh> mesh = CreateMesh(parent);
  TSurface& s = *mesh->AddSurface(nullptr);
  // Position, normal, texture coordinates of each corner of each face.
  static const float table[24][8] = {
      {-0.5f, -0.5f, -0.5f, 0, 0, -1, 0, 1}, {-0.5f, 0.5f, -0.5f, 0, 0, -1, 0, 0},
      {0.5f, 0.5f, -0.5f, 0, 0, -1, 1, 0},   {0.5f, -0.5f, -0.5f, 0, 0, -1, 1, 1},
      {-0.5f, -0.5f, 0.5f, 0, 0, 1, 1, 1},   {-0.5f, 0.5f, 0.5f, 0, 0, 1, 1, 0},
      {0.5f, 0.5f, 0.5f, 0, 0, 1, 0, 0},     {0.5f, -0.5f, 0.5f, 0, 0, 1, 0, 1},
      {-0.5f, -0.5f, 0.5f, 0, -1, 0, 0, 1},  {-0.5f, 0.5f, 0.5f, 0, 1, 0, 0, 0},
      {0.5f, 0.5f, 0.5f, 0, 1, 0, 1, 0},     {0.5f, -0.5f, 0.5f, 0, -1, 0, 1, 1},
      {-0.5f, -0.5f, -0.5f, 0, -1, 0, 0, 0}, {-0.5f, 0.5f, -0.5f, 0, 1, 0, 0, 1},
      {0.5f, 0.5f, -0.5f, 0, 1, 0, 1, 1},    {0.5f, -0.5f, -0.5f, 0, -1, 0, 1, 0},
      {-0.5f, -0.5f, 0.5f, -1, 0, 0, 0, 1},  {-0.5f, 0.5f, 0.5f, -1, 0, 0, 0, 0},
      {0.5f, 0.5f, 0.5f, 1, 0, 0, 1, 0},     {0.5f, -0.5f, 0.5f, 1, 0, 0, 1, 1},
      {-0.5f, -0.5f, -0.5f, -1, 0, 0, 1, 1}, {-0.5f, 0.5f, -0.5f, -1, 0, 0, 1, 0},
      {0.5f, 0.5f, -0.5f, 1, 0, 0, 0, 0},    {0.5f, -0.5f, -0.5f, 1, 0, 0, 0, 1},
  };
  // 24 vertices, because each of the 6 faces has its own 4 corners with that face's normal and uv.
  // Only the position is given here; the loop sets each normal and set 0 coordinate.
  for (const auto& v : table) s.AddVertex(v, nullptr, nullptr, nullptr);
  for (int i = 0; i < 24; ++i) {
    s.VertexNormal(i, table[i][3], table[i][4], table[i][5]);
    s.VertexTexCoords(i, table[i][6], table[i][7], 0);
  }
  static const int triangles[12][3] = {{0, 1, 2},    {0, 2, 3},    {6, 5, 4},    {7, 6, 4},
                                       {14, 13, 9},  {10, 14, 9},  {8, 12, 15},  {8, 15, 11},
                                       {22, 18, 19}, {23, 22, 19}, {16, 17, 21}, {16, 21, 20}};
  for (const auto& t : triangles) s.AddTriangle(t[0], t[1], t[2]);
  mesh->Update();
  return mesh;
}

Ref<TMesh> CreateSphere(int segments, TEntity* parent) {
  // Below 2 or above 100 segments: null, with no log line.
  if (segments < kMinSphereSegments || segments > kMaxSphereSegmentsAsked) return nullptr;
  // From 91 to 100 segments the vertex count passes 16-bit indices, so a warning with the count is
  // logged.
  if (segments > kMaxSphereSegments) {
    log::Warning("CreateSphere: " + std::to_string(segments) + " segments need " +
                 std::to_string(SphereVertexCount(segments)) + " vertices, more than 16-bit indices address (at most " +
                 std::to_string(kMaxSphereSegments) + " segments)");
    return nullptr;
  }
  Ref<TMesh> mesh = CreateMesh(parent);
  TSurface& surf = *mesh->AddSurface(nullptr);
  const int s = segments, n = 2 * s;
  // step is the latitude between rings, du the u width of each of the n = 2s slices, and dv the v
  // height of each band.
  const double step = 180.0 / s, du = 1.0 / n, dv = 1.0 / s;
  // Angles from whole multiples, so that neighbouring slices and rings
  // meet at identical positions.
  auto longitude = [&](int k) { return 90 + 180.0 * (k - 1) / s; };
  auto latitude = [&](int j) { return 180.0 * j / s; };
  const SpherePoint top{0, 1, 0}, bottom{0, -1, 0};
  auto mirror = [](SpherePoint p) { return SpherePoint{p.x, -p.y, p.z}; };

  // First pass: for each slice, the triangle at the top pole and the one at the bottom pole. Each
  // gets its own pole vertex at the slice's middle u.
  for (int k = 1; k <= n; ++k) {
    const double theta = longitude(k), next = longitude(k + 1), u = 1 - (k - 1) * du;
    const int t = Vertex(surf, top, u - du / 2, 0);
    const int b = Vertex(surf, bottom, u - du / 2, 1);
    // With 2 segments the only ring is the equator (phi 90), so each slice is two triangles
    // running from pole to equator to pole.
    if (s == 2) {
      const int a = Vertex(surf, P(theta, 90), u, 0.5);
      const int c = Vertex(surf, P(next, 90), u - du, 0.5);
      surf.AddTriangle(t, a, c);
      surf.AddTriangle(c, a, b);
      continue;
    }
    const SpherePoint pa = P(theta, step), pb = P(next, step);
    const int a = Vertex(surf, pa, u, dv);
    // The bottom ring at 180 - step is the top ring mirrored in y, because Sin(180 - step) =
    // Sin(step) and Cos(180 - step) = -Cos(step).
    const int a2 = Vertex(surf, mirror(pa), u, 1 - dv);
    const int c = Vertex(surf, pb, u - du, dv);
    const int c2 = Vertex(surf, mirror(pb), u - du, 1 - dv);
    surf.AddTriangle(t, a, c);
    surf.AddTriangle(c2, a2, b);
  }
  // Second pass: bands j = 1 to s - 2, from latitude j to j + 1. Each quad has four vertices of
  // its own, which matches the 4 per band in SphereVertexCount.
  if (s > 2)
    for (int k = 1; k <= n; ++k) {
      const double theta = longitude(k), next = longitude(k + 1), u = 1 - (k - 1) * du;
      for (int j = 1; j <= s - 2; ++j) {
        const double phi = latitude(j), below = latitude(j + 1), v = j * dv;
        const int ul = Vertex(surf, P(theta, phi), u, v);
        const int ll = Vertex(surf, P(theta, below), u, v + dv);
        const int ur = Vertex(surf, P(next, phi), u - du, v);
        const int lr = Vertex(surf, P(next, below), u - du, v + dv);
        surf.AddTriangle(ur, ul, ll);
        surf.AddTriangle(lr, ur, ll);
      }
    }
  // Radius 0.5; the normal is the direction from the centre.
  const int count = surf.CountVertices();
  // Up to here the points lie on the unit sphere; each is halved to radius 0.5 and its normal set
  // to the unit vector from the centre.
  for (int v = 0; v < count; ++v) {
    const TVec3 q = surf.GetVertexPosition(v);
    const TVec3 p{q.x * 0.5f, q.y * 0.5f, q.z * 0.5f};
    surf.SetVertexPosition(v, p);
    surf.SetVertexNormal(v, p.Normalize());
  }
  mesh->Update();
  return mesh;
}

Ref<TMesh> CreateCylinder(int segments, int capped, TEntity* parent) {
  // Below 3 segments: null, with no log line.
  if (segments < kMinRoundSegments) return nullptr;
  if (segments > kMaxCylinderSegments) {
    log::Warning("CreateCylinder: " + std::to_string(segments) + " segments need " +
                 std::to_string(CylinderSideVertexCount(segments)) +
                 " vertices, more than 16-bit indices address (at most " + std::to_string(kMaxCylinderSegments) +
                 " segments)");
    return nullptr;
  }
  Ref<TMesh> mesh = CreateMesh(parent);
  TSurface& side = *mesh->AddSurface(nullptr);
  TSurface* caps = capped == 1 ? mesh->AddSurface(nullptr) : nullptr;
  const int s = segments;
  const double du = 1.0 / s;
  // Ring of radius 0.5: k = 0 gives angle 90 and so (x, z) = (0, 0.5); k = s gives 450, which is
  // the same point exactly.
  auto qx = [&](int k) { return -0.5 * Cos(RingAngle(k, s)); };
  auto qz = [&](int k) { return 0.5 * Sin(RingAngle(k, s)); };

  if (caps) {
    // Top and bottom ring vertices alternate, so ring point k is index 2k at the top and 2k + 1 at
    // the bottom. With x and z in -0.5..0.5, x/2 + 0.5 gives u and v from 0.25 to 0.75.
    for (int k = 0; k < s; ++k) {
      const double x = qx(k), z = qz(k);
      Vertex(*caps, x, 0.5, z, 0, 1, 0, x / 2 + 0.5, z / 2 + 0.5);
      Vertex(*caps, x, -0.5, z, 0, -1, 0, x / 2 + 0.5, z / 2 + 0.5);
    }
    // Fan from ring point 0. The bottom triangles have the reverse winding so they face -y; for
    // example, 3 segments give (0, 2, 4) and (5, 3, 1).
    for (int k = 2; k < s; ++k) {
      caps->AddTriangle(0, 2 * (k - 1), 2 * k);
      caps->AddTriangle(2 * k + 1, 2 * (k - 1) + 1, 1);
    }
  }

  // Top ring (y 0.5, v 0), then bottom ring (y -0.5, v 1). Each normal (x, 0, z) points away from
  // the axis.
  for (int y = 0; y < 2; ++y)
    for (int k = 0; k <= s; ++k) {
      const double x = qx(k), z = qz(k);
      Vertex(side, x, y == 0 ? 0.5 : -0.5, z, x, 0, z, 1 - k * du, y);
    }
  // The bottom ring starts right after the s + 1 top vertices.
  const int bottom0 = s + 1;
  // One quad per segment, between ring points k - 1 and k on both rings.
  for (int k = 1; k <= s; ++k) {
    side.AddTriangle(k, k - 1, bottom0 + k - 1);
    side.AddTriangle(bottom0 + k, k, bottom0 + k - 1);
  }
  mesh->Update();
  return mesh;
}

Ref<TMesh> CreateCone(int segments, int capped, TEntity* parent) {
  // Outside 3 to 100 segments: null, with no log line.
  if (segments < kMinRoundSegments || segments > kMaxConeSegments) return nullptr;
  Ref<TMesh> mesh = CreateMesh(parent);
  TSurface& side = *mesh->AddSurface(nullptr);
  TSurface* base = capped == 1 ? mesh->AddSurface(nullptr) : nullptr;
  const int s = segments;
  const double du = 1.0 / s;
  auto rx = [&](int k) { return -Cos(RingAngle(k, s)); };
  auto rz = [&](int k) { return Sin(RingAngle(k, s)); };
  // Each slice gets its own apex vertex at its middle u, with v 0.
  auto apex = [&](int k) { return Vertex(side, 0, 1, 0, 1 - k * du - du / 2, 0); };
  auto rim = [&](int k) { return Vertex(side, rx(k), -1, rz(k), 1 - k * du, 1); };

  // Each rim vertex is shared by neighbouring slices: `next` becomes the following slice's `b`.
  // That makes s apex and s + 1 rim vertices.
  int a = apex(0);
  int b = rim(0);
  int next = rim(1);
  side.AddTriangle(next, a, b);
  for (int k = 1; k < s; ++k) {
    b = next;
    a = apex(k);
    next = rim(k + 1);
    side.AddTriangle(next, a, b);
  }

  if (base) {
    for (int k = 0; k <= s; ++k) {
      const double x = rx(k), z = rz(k);
      Vertex(*base, x, -1, z, x / 2 + 0.5, z / 2 + 0.5);
    }
    // s + 1 base vertices with a closing duplicate of vertex 0; the fan from vertex 0 makes s - 1
    // triangles.
    for (int k = 2; k <= s; ++k) base->AddTriangle(k, k - 1, 0);
  }
  // The cone's vertices were added with zero normals, so this is where they get their normals.
  mesh->UpdateNormals(1);
  mesh->Update();
  return mesh;
}

}  // namespace engine
