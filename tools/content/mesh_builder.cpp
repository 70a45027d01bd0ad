/*
 * Builds triangle meshes for the generated models from vector helpers, frames, UV mappings and
 * SurfaceBuilder, which appends to flat per-vertex arrays. As Vertex appends each point, it maps
 * positions through frame.Point and normals through frame.Direction, so the frame must be set
 * before a shape is added. While bone is 0 or more, each new vertex is bound to it. Triangle picks
 * each winding from an intended normal rather than from the caller's order. Node packs the arrays
 * into a gmf surface with 16- or 32-bit indices, chosen by vertex count.
 */
#include "tools/content/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace content {

namespace {
}

Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector comes back unchanged instead of being divided by zero.
Vec3 Normalized(const Vec3& v) {
  const float len = std::sqrt(Dot(v, v));
  return len > 0 ? v * (1 / len) : v;
}

// Each axis goes through b.Direction and the origin through b.Point, so the result places things
// as this frame does and then moves them by b.
Frame Frame::Then(const Frame& b) const { return {b.Direction(i), b.Direction(j), b.Direction(k), b.Point(t)}; }

Frame Translate(float x, float y, float z) {
  Frame f;
  f.t = {x, y, z};
  return f;
}

Frame RotateX(float degrees) {
  const float c = static_cast<float>(std::cos(degrees * std::numbers::pi / 180)),
              s = static_cast<float>(std::sin(degrees * std::numbers::pi / 180));
  Frame f;
  f.j = {0, c, -s};
  f.k = {0, s, c};
  return f;
}

Frame RotateY(float degrees) {
  const float c = static_cast<float>(std::cos(degrees * std::numbers::pi / 180)),
              s = static_cast<float>(std::sin(degrees * std::numbers::pi / 180));
  Frame f;
  f.i = {c, 0, s};
  f.k = {-s, 0, c};
  return f;
}

Frame RotateZ(float degrees) {
  const float c = static_cast<float>(std::cos(degrees * std::numbers::pi / 180)),
              s = static_cast<float>(std::sin(degrees * std::numbers::pi / 180));
  Frame f;
  f.i = {c, -s, 0};
  f.j = {s, c, 0};
  return f;
}

// Projects along the normal's largest component, with ties going to y and then x. Mostly-vertical
// normals use x and z, mostly-x normals use z and -y, and the rest use x and -y. Dividing by size
// repeats the texture every size units: with size 2, point (3, 1, 4) on an upward face gives (1.5,
// 2).
UvMap Planar(float size) {
  return [size](const Vec3& p, const Vec3& n) -> std::array<float, 2> {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ay >= ax && ay >= az) return {p.x / size, p.z / size};
    if (ax >= az) return {p.z / size, -p.y / size};
    return {p.x / size, -p.y / size};
  };
}

UvMap Region(const Vec3& lo, const Vec3& hi, float u0, float v0, float u1, float v1) {
  return [=](const Vec3& p, const Vec3& n) -> std::array<float, 2> {
    // Maps a coordinate to 0..1 across the box; a zero or inverted extent gives 0 instead of a
    // division by zero.
    auto t = [](float v, float a, float b) { return b > a ? (v - a) / (b - a) : 0.0f; };
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    float s, r;
    // Side faces run left to right as seen from outside: +x faces along
    // +z, -x faces along -z, -z faces along +x, +z faces along -x.
    if (ay >= ax && ay >= az) {
      s = t(p.x, lo.x, hi.x), r = t(p.z, lo.z, hi.z);
    } else if (ax >= az) {
      // r is 1 minus the height fraction, so the top of the box (hi.y) lands on v0.
      s = n.x > 0 ? t(p.z, lo.z, hi.z) : 1 - t(p.z, lo.z, hi.z), r = 1 - t(p.y, lo.y, hi.y);
    } else {
      s = n.z < 0 ? t(p.x, lo.x, hi.x) : 1 - t(p.x, lo.x, hi.x), r = 1 - t(p.y, lo.y, hi.y);
    }
    return {u0 + (u1 - u0) * s, v0 + (v1 - v0) * r};
  };
}

int SurfaceBuilder::Vertex(const Vec3& p, const Vec3& n, float u, float v) {
  const Vec3 wp = frame.Point(p);
  const Vec3 wn = Normalized(frame.Direction(n));
  positions_.insert(positions_.end(), {wp.x, wp.y, wp.z});
  normals_.insert(normals_.end(), {wn.x, wn.y, wn.z});
  uvs_.insert(uvs_.end(), {u, v});
  // A bone binds the vertex wholly, with weight 255 in the first slot; every vertex gets four
  // indices and four weights, so the arrays stay in step.
  if (bone >= 0) {
    boneIndices_.insert(boneIndices_.end(), {static_cast<std::uint8_t>(bone), 0, 0, 0});
    boneWeights_.insert(boneWeights_.end(), {255, 0, 0, 0});
  } else {
    boneIndices_.insert(boneIndices_.end(), {0, 0, 0, 0});
    boneWeights_.insert(boneWeights_.end(), {0, 0, 0, 0});
  }
  return CountVertices() - 1;
}

void SurfaceBuilder::Triangle(int a, int b, int c, const Vec3& normal) {
  auto at = [&](int i) { return Vec3{positions_[3 * i], positions_[3 * i + 1], positions_[3 * i + 2]}; };
  const Vec3 pa = at(a);
  // Positions are already in world space here, and the normal goes through the same frame. If
  // Cross(b - a, c - a) opposes the normal, b and c are swapped; a degenerate triangle keeps its
  // order.
  const Vec3 facing = Cross(at(b) - pa, at(c) - pa);
  const Vec3 wn = frame.Direction(normal);
  if (Dot(facing, wn) >= 0)
    indices_.insert(indices_.end(),
                    {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(c)});
  else
    indices_.insert(indices_.end(),
                    {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(b)});
}

void SurfaceBuilder::Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& normal,
                          const UvMap& uv) {
  int v[4];
  const Vec3 corners[4] = {a, b, c, d};
  // Each corner gets a vertex of its own, so quads share no vertices and keep hard edges; the
  // split runs along a to c.
  for (int i = 0; i < 4; ++i) {
    const auto t = uv(corners[i], normal);
    v[i] = Vertex(corners[i], normal, t[0], t[1]);
  }
  Triangle(v[0], v[1], v[2], normal);
  Triangle(v[0], v[2], v[3], normal);
}

void SurfaceBuilder::Box(const Vec3& lo, const Vec3& hi, const UvMap& uv, bool inward, unsigned faces) {
  // faces is a bit mask: 1 is -x, 2 +x, 4 -y, 8 +y, 16 -z and 32 +z, so 63 draws all six. inward
  // flips every normal, and Triangle flips the winding with it, giving a room seen from inside.
  const float s = inward ? -1.0f : 1.0f;
  if (faces & 1) Quad({lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {-s, 0, 0}, uv);
  if (faces & 2) Quad({hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {s, 0, 0}, uv);
  if (faces & 4) Quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -s, 0}, uv);
  if (faces & 8) Quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, s, 0}, uv);
  if (faces & 16) Quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 0, -s}, uv);
  if (faces & 32) Quad({lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 0, s}, uv);
}

void SurfaceBuilder::Cylinder(float r0, float r1, float y0, float y1, int segments, bool caps, float uScale,
                              float vScale) {
  // The side's normal leans by the taper.
  const float lean = (r0 - r1) / std::max(1e-6f, y1 - y0);
  for (int k = 0; k < segments; ++k) {
    const double a0 = 2 * std::numbers::pi * k / segments, a1 = 2 * std::numbers::pi * (k + 1) / segments;
    const Vec3 d0{static_cast<float>(std::cos(a0)), 0, static_cast<float>(std::sin(a0))};
    const Vec3 d1{static_cast<float>(std::cos(a1)), 0, static_cast<float>(std::sin(a1))};
    const Vec3 n0 = Normalized({d0.x, lean, d0.z}), n1 = Normalized({d1.x, lean, d1.z});
    const float u0 = uScale * k / segments, u1 = uScale * (k + 1) / segments;
    const int a = Vertex({d0.x * r0, y0, d0.z * r0}, n0, u0, vScale);
    const int b = Vertex({d1.x * r0, y0, d1.z * r0}, n1, u1, vScale);
    // The top ring gets v 0 and the bottom vScale; the seam is duplicated, so u reaches uScale.
    const int c = Vertex({d1.x * r1, y1, d1.z * r1}, n1, u1, 0);
    const int d = Vertex({d0.x * r1, y1, d0.z * r1}, n0, u0, 0);
    const Vec3 mid = Normalized(n0 + n1);
    Triangle(a, b, c, mid);
    Triangle(a, c, d, mid);
  }
  if (!caps) return;
  // Each cap is a fan around a centre vertex. An end of radius 0 or less is skipped, so a cone
  // gets one cap. The disc's UVs fill the unit square around (0.5, 0.5).
  for (int end = 0; end < 2; ++end) {
    const float y = end ? y1 : y0, r = end ? r1 : r0;
    if (r <= 0) continue;
    const Vec3 n{0, end ? 1.0f : -1.0f, 0};
    const int centre = Vertex({0, y, 0}, n, 0.5f, 0.5f);
    for (int k = 0; k < segments; ++k) {
      const double a0 = 2 * std::numbers::pi * k / segments, a1 = 2 * std::numbers::pi * (k + 1) / segments;
      const int a =
          Vertex({static_cast<float>(std::cos(a0)) * r, y, static_cast<float>(std::sin(a0)) * r}, n,
                 0.5f + 0.5f * static_cast<float>(std::cos(a0)), 0.5f + 0.5f * static_cast<float>(std::sin(a0)));
      const int b =
          Vertex({static_cast<float>(std::cos(a1)) * r, y, static_cast<float>(std::sin(a1)) * r}, n,
                 0.5f + 0.5f * static_cast<float>(std::cos(a1)), 0.5f + 0.5f * static_cast<float>(std::sin(a1)));
      Triangle(centre, a, b, n);
    }
  }
}

void SurfaceBuilder::Torus(float R, float r, int segments, int sides) {
  // Gives the point at step k around the ring of radius R and step m around the tube of radius r,
  // setting n to the tube's outward normal. Index k = segments lands back on angle 0, so the ring
  // closes on duplicated vertices.
  auto point = [&](int k, int m, Vec3& n) {
    const double a = 2 * std::numbers::pi * k / segments, b = 2 * std::numbers::pi * m / sides;
    const Vec3 radial{static_cast<float>(std::cos(a)), 0, static_cast<float>(std::sin(a))};
    n = Normalized(radial * static_cast<float>(std::cos(b)) + Vec3{0, static_cast<float>(std::sin(b)), 0});
    return radial * R + n * r;
  };
  for (int k = 0; k < segments; ++k)
    for (int m = 0; m < sides; ++m) {
      Vec3 n[4];
      const Vec3 p0 = point(k, m, n[0]), p1 = point(k + 1, m, n[1]), p2 = point(k + 1, m + 1, n[2]),
                 p3 = point(k, m + 1, n[3]);
      const float u0 = 8.0f * k / segments, u1 = 8.0f * (k + 1) / segments;
      const float v0 = static_cast<float>(m) / sides, v1 = static_cast<float>(m + 1) / sides;
      const int a = Vertex(p0, n[0], u0, v0), b = Vertex(p1, n[1], u1, v0), c = Vertex(p2, n[2], u1, v1),
                d = Vertex(p3, n[3], u0, v1);
      const Vec3 mid = Normalized(n[0] + n[1] + n[2] + n[3]);
      Triangle(a, b, c, mid);
      Triangle(a, c, d, mid);
    }
}

gmf::Node SurfaceBuilder::Node() const {
  gmf::Node s = gmf::Surface();
  s.Add(gmf::Positions(positions_));
  s.Add(gmf::Normals(normals_));
  s.Add(gmf::TexCoords(uvs_));
  // Bone arrays are written when a bone is set now or any vertex carries a weight, so resetting
  // bone after adding vertices does not drop them.
  if (bone >= 0 || std::any_of(boneWeights_.begin(), boneWeights_.end(), [](std::uint8_t w) { return w != 0; })) {
    s.Add(gmf::BoneIndices(boneIndices_));
    s.Add(gmf::BoneWeights(boneWeights_));
  }
  // With at most 65535 vertices the highest index is 65534 and fits 16 bits; 70000 vertices take
  // the 32-bit array.
  if (CountVertices() <= std::numeric_limits<std::uint16_t>::max()) {
    std::vector<std::uint16_t> small(indices_.begin(), indices_.end());
    s.Add(gmf::Indices16(small));
  } else {
    s.Add(gmf::Indices32(indices_));
  }
  s.Add(gmf::Properties({{"material", material_}}));
  return s;
}

gmf::Matrix ToMatrix(const Frame& f) {
  // Sixteen floats: the i, j and k axes, each followed by 0, then the origin t followed by 1.
  return {f.i.x, f.i.y, f.i.z, 0, f.j.x, f.j.y, f.j.z, 0, f.k.x, f.k.y, f.k.z, 0, f.t.x, f.t.y, f.t.z, 1};
}

}  // namespace content
