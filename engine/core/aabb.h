// TAABB: the engine's axis-aligned bounding box. The corners are the data;
// centre, size and bounding radius are derived by Update and are only as
// fresh as the last Update (Add and direct corner writes leave them stale).
// No test checks for a minimum above its maximum: such a box simply
// overlaps nothing.
#pragma once

#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/math_util.h"
#include "engine/core/plane.h"
#include "engine/core/simd.h"
#include "engine/core/vec3.h"

namespace engine {

struct TMat4;

//@lua class
struct TAABB {
  //@lua field x0
  //@lua field y0
  //@lua field z0
  float x0 = 0, y0 = 0, z0 = 0;  // minimum corner
  //@lua field x1
  //@lua field y1
  //@lua field z1
  float x1 = 0, y1 = 0, z1 = 0;  // maximum corner
  //@lua field cx
  //@lua field cy
  //@lua field cz
  float cx = 0, cy = 0, cz = 0;  // centre
  //@lua field w
  //@lua field h
  //@lua field d
  float w = 0, h = 0, d = 0;     // size
  //@lua field
  float radius = 0;              // bounding radius (FastSqrt of the half-diagonal²)

  static const ClassInfo& StaticClass();

  // "Min: ...\r\nMax: ...\r\nCenter: ...\r\nSize: ...\nRadius: r".
  std::string ToString() const;
  // The twelve values from x0 to d to 0; radius unchanged.
  //@lua void Reset()
  void Reset();
  // 0 within IntersectsPoint range, else the distance from p to the box
  // less radius, at least 0.
  //@lua float DistanceToPoint(TVec3& p, float r)
  float DistanceToPoint(const TVec3& p, float r) const;
  // Grows this box to enclose the other; the derived values are not updated.
  //@lua void Add(TAABB& box)
  void Add(const TAABB& box) {
    if (box.x0 < x0) x0 = box.x0;
    if (box.y0 < y0) y0 = box.y0;
    if (box.z0 < z0) z0 = box.z0;
    if (box.x1 > x1) x1 = box.x1;
    if (box.y1 > y1) y1 = box.y1;
    if (box.z1 > z1) z1 = box.z1;
  }
  // The box of the eight corners carried from src into dst space (null is
  // world space), updated.
  //@lua TAABB TForm(TMat4* src, TMat4* dst, TAABB* out) = out ? (*out = self->TForm(src, dst)) : self->TForm(src, dst)
  TAABB TForm(const TMat4* src, const TMat4* dst) const;
  //@lua void Update()
  void Update() {
    w = static_cast<float>(double(x1) - x0);
    h = static_cast<float>(double(y1) - y0);
    d = static_cast<float>(double(z1) - z0);
    cx = static_cast<float>(x0 + w * 0.5);
    cy = static_cast<float>(y0 + h * 0.5);
    cz = static_cast<float>(z0 + d * 0.5);
    UpdateRadius();
  }
  // 1 when any of the other box's six bounds equals the same bound of this.
  //@lua int IsOnEdge(TAABB& b)
  int IsOnEdge(const TAABB& b) const {
    return b.x0 == x0 || b.y0 == y0 || b.z0 == z0 || b.x1 == x1 || b.y1 == y1 || b.z1 == z1 ? 1 : 0;
  }
  // 1 when p lies in this box grown by r (bounds inclusive).
  //@lua int IntersectsPoint(TVec3& p, float r)
  int IntersectsPoint(const TVec3& p, float r) const {
    const double rr = r;
    return x0 - rr <= p.x && p.x <= x1 + rr && y0 - rr <= p.y && p.y <= y1 + rr && z0 - rr <= p.z &&
                   p.z <= z1 + rr
               ? 1
               : 0;
  }
  //@lua int Contains(TAABB& b)
  int Contains(const TAABB& b) const {
    return b.x0 >= x0 && b.y0 >= y0 && b.z0 >= z0 && b.x1 <= x1 && b.y1 <= y1 && b.z1 <= z1 ? 1 : 0;
  }
  // Overlap with this box grown by r (touching counts).
  //@lua int IntersectsAABB(TAABB& b, float r)
  int IntersectsAABB(const TAABB& b, float r) const {
    // Not grown, the bounds compare exactly as floats: all six at once.
    if (r == 0) return simd::BoxesTouch(&x0, &b.x0) ? 1 : 0;
    const double rr = r;
    if (b.x0 > x1 + rr || b.y0 > y1 + rr || b.z0 > z1 + rr) return 0;
    if (b.x1 < x0 - rr || b.y1 < y0 - rr || b.z1 < z0 - rr) return 0;
    return 1;
  }
  // Overlap deeper than r.
  int Intersects(const TAABB& b, float r) const {
    const double rr = r;
    if (x0 > b.x1 - rr || y0 > b.y1 - rr || z0 > b.z1 - rr) return 0;
    if (b.x0 > x1 - rr || b.y0 > y1 - rr || b.z0 > z1 - rr) return 0;
    return 1;
  }
  // The box with these corners, updated.
  static TAABB FromCorners(float x0, float y0, float z0, float x1, float y1, float z1) {
    TAABB b;
    b.x0 = x0, b.y0 = y0, b.z0 = z0, b.x1 = x1, b.y1 = y1, b.z1 = z1;
    b.Update();
    return b;
  }
  // The box around count points (3 floats each), updated; all zero for none.
  // A NaN coordinate replaces the minimum.
  static TAABB FromCloud(int count, const float* points);
  //@lua void UpdateRadius()
  void UpdateRadius() {
    const double hw = w * 0.5, hh = h * 0.5, hd = d * 0.5;
    radius = FastSqrt(static_cast<float>(hw * hw + hh * hh + hd * hd));
  }
  TVec3 MinExtent() const { return {x0, y0, z0}; }
  TVec3 MaxExtent() const { return {x1, y1, z1}; }
  TVec3 Center() const { return {cx, cy, cz}; }
  //@lua TAABB Copy()
  TAABB Copy() const { return *this; }
  // 1 when every corner is in front of the plane or on it (and one in
  // front), -1 when every corner is behind or on it (and one behind), 0 when
  // the box crosses it or all corners lie on it.
  //@lua int IntersectsPlane(TPlane& plane)
  int IntersectsPlane(const TPlane& plane) const {
    bool front = false, back = false;
    for (int c = 0; c < 8; ++c) {
      const TVec3 p{c & 1 ? x1 : x0, c & 2 ? y1 : y0, c & 4 ? z1 : z0};
      const float dist = plane.DistanceToPoint(p);
      if (dist > 0) front = true;
      else if (dist < 0) back = true;
      if (front && back) return 0;
    }
    return front ? 1 : (back ? -1 : 0);
  }
  // 1 when the segment p0–p1 touches the box.
  //@lua int IntersectsRay(TVec3& p0, TVec3& p1)
  int IntersectsRay(const TVec3& p0, const TVec3& p1) const;

  friend bool operator==(const TAABB&, const TAABB&) = default;
};

}  // namespace engine
