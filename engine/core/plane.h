// TPlane: the plane n·p + d = 0. The signed distance n·p + d of a point is
// positive in front (on the side the normal points to).
#pragma once

#include <span>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/line.h"
#include "engine/core/vec3.h"

namespace engine {

//@lua class
struct TPlane {
  //@lua field
  float nx = 0;
  //@lua field
  float ny = 0;
  //@lua field
  float nz = 0;
  //@lua field
  float d = 0;

  static const ClassInfo& StaticClass();

  // "Plane(nx,ny,nz,d)" in the float text form.
  std::string ToString() const;
  //@lua TPlane Copy()
  TPlane Copy() const { return *this; }
  // 0, 1 or 2 for the normal's largest absolute component; ties go to the
  // later axis.
  //@lua int MajorAxis()
  int MajorAxis() const;
  // The point of the plane with p's other two coordinates.
  //@lua TVec3 SolveX(TVec3& p)
  TVec3 SolveX(const TVec3& p) const;
  //@lua TVec3 SolveY(TVec3& p)
  TVec3 SolveY(const TVec3& p) const;
  //@lua TVec3 SolveZ(TVec3& p)
  TVec3 SolveZ(const TVec3& p) const;
  // Negates the plane in place.
  //@lua void Invert()
  void Invert() { nx = -nx, ny = -ny, nz = -nz, d = -d; }
  //@lua TPlane Inverse()
  TPlane Inverse() const { return {-nx, -ny, -nz, -d}; }
  //@lua TVec3 Normal()
  TVec3 Normal() const { return {nx, ny, nz}; }
  // All four values divided by the normal's length; no zero test.
  //@lua TPlane Normalize()
  TPlane Normalize() const;
  // The line parameter where the line crosses the plane.
  //@lua float t_IntersectLine(TLine& line)
  float t_IntersectLine(const TLine& line) const;
  // Where the segment p0–p1 crosses the plane: writes out and returns 1, or
  // returns 0 when the segment is (nearly) parallel or does not reach it.
  //@lua int IntersectsRay(TVec3& p0, TVec3& p1, TVec3& out)
  int IntersectsRay(const TVec3& p0, const TVec3& p1, TVec3& out) const;
  // The crossing point of the infinite line; no parallel test.
  //@lua TVec3 IntersectsLine(TLine& line)
  TVec3 IntersectsLine(const TLine& line) const;
  //@lua float DistanceToPoint(TVec3& p)
  float DistanceToPoint(const TVec3& p) const {
    return static_cast<float>(double(nx) * p.x + double(ny) * p.y + double(nz) * p.z + d);
  }
  // The plane through point with the normal as given.
  static TPlane FromPointNormal(const TVec3& point, const TVec3& normal);
  // The plane through b with the unit normal of (c - b) × (a - b).
  static TPlane FromTriangle(const TVec3& a, const TVec3& b, const TVec3& c);
  // The plane y = 0 facing up.
  static TPlane Ground() { return {0, 1, 0, 0}; }

  friend bool operator==(const TPlane&, const TPlane&) = default;
};

// The maker: fields as given.
//@lua global TPlane Plane(float nx, float ny, float nz, float d)
inline TPlane Plane(float nx, float ny, float nz, float d) { return {nx, ny, nz, d}; }

// The line through p0 and p1 against the triangle a, b, c (each 3 floats),
// its edges widened by tolerance: writes the hit into out and returns 1, or
// returns 0. Points beyond p1 or behind p0 count.
int LineIntersectsTriangle(const float* p0, const float* p1, const float* a, const float* b, const float* c,
                           float tolerance, TVec3& out);

// 1 when no plane has the point in front of it.
int PointBehindPlanes(std::span<const TPlane> planes, const TVec3& p);

}  // namespace engine
