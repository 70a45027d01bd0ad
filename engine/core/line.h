// TLine: a line through an origin along a delta (the end point is
// origin + delta; the line is origin + t·delta).
#pragma once

#include <optional>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/vec3.h"

namespace engine {

struct TLine {
  float x = 0;
  float y = 0;
  float z = 0;
  float dx = 0;
  float dy = 0;
  float dz = 0;

  static const ClassInfo& StaticClass();

  // "Line(x,y,z,dx,dy,dz)" in the float text form.
  std::string ToString() const;
  TLine Copy() const { return *this; }
  TVec3 Origin() const { return {x, y, z}; }
  TVec3 Delta() const { return {dx, dy, dz}; }
  TVec3 EndPoint() const { return Origin().Plus(Delta()); }
  TVec3 Evaluate(float t) const;
  // Shortest distance between the two infinite lines. Parallel lines give
  // the distance of this line's origin from the other line.
  float DistanceTo(const TLine& line) const;
  // The point of this line nearest to the other line; nothing when the
  // squared gap between the lines is at least radius². A radius of -1
  // skips that test.
  std::optional<TVec3> Intersects(const TLine& line, float radius) const;
  static TLine FromEndPoints(const TVec3& a, const TVec3& b);

  friend bool operator==(const TLine&, const TLine&) = default;
};

// The maker: fields as given.
//@lua global TLine Line(float x, float y, float z, float dx, float dy, float dz)
inline TLine Line(float x, float y, float z, float dx, float dy, float dz) { return {x, y, z, dx, dy, dz}; }

}  // namespace engine
