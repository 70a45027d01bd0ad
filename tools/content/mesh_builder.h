// Building the surfaces of model files from boxes, quads, cylinders and
// rings. Faces wind the engine's way: for a face seen from the side its
// normal points to, the cross product (b - a) x (c - a) of a triangle a, b,
// c points along the normal. Texture coordinates come from a mapping
// function; skinned surfaces tie every vertex wholly to one bone.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/gmf/gmf_writer.h"

namespace content {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};
Vec3 operator+(const Vec3& a, const Vec3& b);
Vec3 operator-(const Vec3& a, const Vec3& b);
Vec3 operator*(const Vec3& a, float s);
float Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);
Vec3 Normalized(const Vec3& v);

// A rigid placement: rotation rows i, j, k (row vectors, as the engine's
// matrices) and a translation.
struct Frame {
  Vec3 i{1, 0, 0}, j{0, 1, 0}, k{0, 0, 1}, t{0, 0, 0};
  Vec3 Point(const Vec3& p) const { return i * p.x + j * p.y + k * p.z + t; }
  Vec3 Direction(const Vec3& d) const { return i * d.x + j * d.y + k * d.z; }
  // This frame after another: Then(b).Point(p) == b.Point(Point(p)).
  Frame Then(const Frame& b) const;
};
Frame Translate(float x, float y, float z);
// Rotations by degrees about the axes, in the engine's sense (a positive
// turn about x takes +y towards -z).
Frame RotateX(float degrees);
Frame RotateY(float degrees);
Frame RotateZ(float degrees);

// Texture coordinates of a point with its face normal.
using UvMap = std::function<std::array<float, 2>(const Vec3& p, const Vec3& n)>;
// World-space tiling: each face takes the two coordinates across its normal,
// divided by `size`.
UvMap Planar(float size);
// Every face of the box lo..hi spread over the rectangle u0, v0 .. u1, v1.
UvMap Region(const Vec3& lo, const Vec3& hi, float u0, float v0, float u1, float v1);

class SurfaceBuilder {
 public:
  explicit SurfaceBuilder(std::string material) : material_(std::move(material)) {}

  // Applied to everything added after it.
  Frame frame;
  // The bone every vertex added after it follows (-1: not skinned).
  int bone = -1;

  int Vertex(const Vec3& p, const Vec3& n, float u, float v);
  // A triangle of three vertices, wound to face `normal`.
  void Triangle(int a, int b, int c, const Vec3& normal);
  // A flat quad, its corners in order around its edge, facing `normal`.
  void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& normal, const UvMap& uv);
  // The six faces of a box (`inward` for a room seen from inside); bit f of
  // `faces` keeps face f: 0 -x, 1 +x, 2 -y, 3 +y, 4 -z, 5 +z.
  void Box(const Vec3& lo, const Vec3& hi, const UvMap& uv, bool inward = false, unsigned faces = 0x3F);
  // A tube along y from y0 to y1 with radii r0 (bottom) and r1 (top), with
  // end caps when asked; `segments` around, texture u around and v along.
  void Cylinder(float r0, float r1, float y0, float y1, int segments, bool caps, float uScale = 1, float vScale = 1);
  // A ring about the y axis: radius R of its centre line, r of its tube.
  void Torus(float R, float r, int segments, int sides);

  int CountVertices() const { return static_cast<int>(positions_.size() / 3); }
  bool Empty() const { return indices_.empty(); }
  // The SURFACE node with its arrays and its "material" property.
  gmf::Node Node() const;

 private:
  std::string material_;
  std::vector<float> positions_, normals_, uvs_;
  std::vector<std::uint8_t> boneIndices_, boneWeights_;
  std::vector<std::uint32_t> indices_;
};

// A matrix of the GMF writer from a frame.
gmf::Matrix ToMatrix(const Frame& f);

}  // namespace content
