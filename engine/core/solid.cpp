#include "engine/core/solid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/core/error.h"
#include "engine/core/mat4.h"
#include "engine/core/math_util.h"
#include "engine/core/simd.h"

namespace engine {

namespace {

TVec3 Corner(const TAABB& b, int c) { return {c & 1 ? b.x1 : b.x0, c & 2 ? b.y1 : b.y0, c & 4 ? b.z1 : b.z0}; }

// The signed distance from the face's plane of the box corner farthest
// behind it.
double NearestCornerDistance(const TPlane& f, const TAABB& box) {
  const double nx = f.nx, ny = f.ny, nz = f.nz;
  return nx * (nx > 0 ? box.x0 : box.x1) + ny * (ny > 0 ? box.y0 : box.y1) + nz * (nz > 0 ? box.z0 : box.z1) + f.d;
}

// The largest magnitude among the six bounds of a box and scale; a NaN bound
// does not count. (Plain comparisons rather than std::fmax, a library call.)
double LargestMagnitude(const TAABB& box, double scale) {
  for (float v : {box.x0, box.y0, box.z0, box.x1, box.y1, box.z1}) {
    const double a = std::fabs(double(v));
    if (a > scale) scale = a;
  }
  return scale;
}

// The first steps of TSolid::IntersectsAABB after the bounding boxes: two
// tests on the faces that decide most boxes, prepared once for a solid (for
// one box or for many): the planes widened two at a time, and each face's
// largest vertex distance found when first needed.
class FaceTests {
 public:
  explicit FaceTests(const TSolid& solid) : solid_(solid), count_(solid.face.size()) {
    const std::size_t pairs = (count_ + 1) / 2;
    if (count_ > kLocal) {
      heapPairs_ = std::make_unique<simd::PlanePair[]>(pairs);
      heapFronts_ = std::make_unique<Front[]>(count_);
    }
    pairs_ = heapPairs_ ? heapPairs_.get() : localPairs_;
    fronts_ = heapFronts_ ? heapFronts_.get() : localFronts_;
    for (std::size_t n = 0; n < count_; n += 2)  // the last face twice over for an odd count
      pairs_[n / 2] = simd::WidenPlanes(&solid.face[n].nx, &solid.face[n + 1 < count_ ? n + 1 : n].nx);
    for (std::size_t n = 0; n < count_; ++n) fronts_[n].state = Front::kUnknown;
  }

  // 1 when no face has the box's centre in front (IntersectsPoint of the
  // centre, the chain's second test), 0 when a face separates the box from
  // the solid (then no test of the chain can pass), -1 when neither decides.
  int Decide(const TAABB& box) {
    // One pass over the faces, two at a time, without early exits (whose
    // branches a stream of boxes keeps mispredicting): is the centre in
    // front of a face, and which faces have the box's nearest corner in front
    // (bit n % 64 for face n: a shared bit, or one from the last face's
    // copy, only makes more faces checked).
    const __m128d cx = simd::Splat(box.cx), cy = simd::Splat(box.cy), cz = simd::Splat(box.cz);
    const __m128d x0 = simd::Splat(box.x0), y0 = simd::Splat(box.y0), z0 = simd::Splat(box.z0);
    const __m128d x1 = simd::Splat(box.x1), y1 = simd::Splat(box.y1), z1 = simd::Splat(box.z1);
    int centreOutside = 0;
    std::uint64_t cornerInFront = 0;
    for (std::size_t n = 0; n < count_; n += 2) {
      const simd::PlanePair& p = pairs_[n / 2];
      centreOutside |= simd::InFront(simd::Distance(p, cx, cy, cz));
      // Separated checks each of these faces with the exact formula.
      cornerInFront |= std::uint64_t(simd::NearestCornerInFront(p, x0, y0, z0, x1, y1, z1)) << (n % 64);
    }
    if (!centreOutside) return 1;
    return cornerInFront != 0 && Separated(box, cornerInFront) ? 0 : -1;
  }

 private:
  static constexpr std::size_t kLocal = 16;  // faces held without allocation
  struct Front {
    enum { kUnknown, kKnown, kNaN } state;
    double value;
  };

  // True when the box lies clearly in front of one of the candidate faces,
  // beyond every vertex of the solid. The margin stays far above the
  // rounding of the exact tests, so this early answer never differs from
  // theirs.
  bool Separated(const TAABB& box, std::uint64_t candidates) {
    // Only for proper boxes: the exact tests treat a box with a minimum above
    // its maximum in ways no plane test can foresee.
    if (!(box.x0 <= box.x1 && box.y0 <= box.y1 && box.z0 <= box.z1)) return false;
    if (solidScale_ == 0) solidScale_ = LargestMagnitude(solid_.aabb, 1);
    const double scale = LargestMagnitude(box, solidScale_);
    for (std::size_t n = 0; n < count_; ++n) {
      if (!(candidates >> (n % 64) & 1)) continue;
      const TFace& f = solid_.face[n];
      const double nx = f.nx, ny = f.ny, nz = f.nz;
      const double margin = 1e-5 * scale * (std::fabs(nx) + std::fabs(ny) + std::fabs(nz));
      const double near = NearestCornerDistance(f, box);
      if (!(near > margin)) continue;
      const Front& front = FrontOf(n);
      if (front.state == Front::kNaN) return false;  // the exact tests let NaN through
      if (near > front.value + margin) return true;
    }
    return false;
  }

  // The largest signed distance of a vertex from face n.
  const Front& FrontOf(std::size_t n) {
    Front& front = fronts_[n];
    if (front.state != Front::kUnknown) return front;
    const TFace& f = solid_.face[n];
    const double nx = f.nx, ny = f.ny, nz = f.nz;
    double largest = -HUGE_VAL;
    for (const TVec3& v : solid_.vertex) {
      const double dv = nx * v.x + ny * v.y + nz * v.z + f.d;
      if (std::isnan(dv)) {
        front.state = Front::kNaN;
        return front;
      }
      if (dv > largest) largest = dv;
    }
    front = {Front::kKnown, largest};
    return front;
  }

  const TSolid& solid_;
  const std::size_t count_;
  double solidScale_ = 0;  // LargestMagnitude of the solid's box, from 1; 0 until needed
  simd::PlanePair localPairs_[kLocal / 2];
  Front localFronts_[kLocal];
  std::unique_ptr<simd::PlanePair[]> heapPairs_;
  std::unique_ptr<Front[]> heapFronts_;
  simd::PlanePair* pairs_;
  Front* fronts_;
};

// The steps of TSolid::IntersectsAABB after the face tests.
int LaterSteps(const TSolid& s, const TAABB& box) {
  for (int c = 0; c < 8; ++c)
    if (s.IntersectsPoint(Corner(box, c), 0)) return 1;
  for (const TVec3& v : s.vertex)
    if (box.IntersectsPoint(v, 0)) return 1;
  // The box's twelve edges join corners that differ in one coordinate.
  for (int c = 0; c < 8; ++c)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(c & bit) && s.IntersectsRay(Corner(box, c), Corner(box, c | bit))) return 1;
  for (const TSolidEdge& e : s.solidedge)
    if (box.IntersectsRay(s.vertex[e.a], s.vertex[e.b])) return 1;
  return 0;
}
}  // namespace

const ClassInfo& TSolidEdge::StaticClass() {
  return DescribeValueClass<TSolidEdge>("TSolidEdge");
}

const ClassInfo& TSolid::StaticClass() {
  return DescribeClass<TSolid, Object>("TSolid");
}

int TSolid::AddVertex(float x, float y, float z) {
  vertex.push_back({x, y, z});
  aabb.x0 = std::fmin(aabb.x0, x), aabb.x1 = std::fmax(aabb.x1, x);
  aabb.y0 = std::fmin(aabb.y0, y), aabb.y1 = std::fmax(aabb.y1, y);
  aabb.z0 = std::fmin(aabb.z0, z), aabb.z1 = std::fmax(aabb.z1, z);
  aabb.Update();
  return static_cast<int>(vertex.size()) - 1;
}

void TSolid::Translate(float x, float y, float z) {
  const TVec3 t{x, y, z};
  for (TVec3& v : vertex) v = v.Plus(t);
  Update();
}

void TSolid::Rotate(float pitch, float yaw, float roll) {
  const TMat4 m = TMat4::FromYawPitchRoll(yaw, pitch, roll);
  for (TVec3& v : vertex) v = TFormPointMat(v, &m, nullptr);
  Update();
}

void TSolid::Scale(float x, float y, float z) {
  const TVec3 s{x, y, z};
  for (TVec3& v : vertex) v = v.Times(s);
  Update();
}

void TSolid::Update() {
  UpdateAABB();
  UpdateFaces();
}

void TSolid::SetVertex(int index, float x, float y, float z, int updateFaces) {
  if (index < 0 || index >= static_cast<int>(vertex.size())) RuntimeError("Solid vertex index out of range");
  vertex[index] = {x, y, z};
  UpdateAABB();
  if (updateFaces)
    for (TFace& f : face)
      if (f.ContainsVertex(index)) f.Update(vertex);
}

void TSolid::UpdateFaces() {
  for (TFace& f : face) f.Update(vertex);
}

void TSolid::UpdateAABB() {
  TAABB& b = aabb;
  if (vertex.empty()) {
    // No vertices: the box of nothing, like a box made from no points.
    b.x0 = b.y0 = b.z0 = b.x1 = b.y1 = b.z1 = 0;
  } else {
    b.x0 = b.x1 = vertex[0].x;
    b.y0 = b.y1 = vertex[0].y;
    b.z0 = b.z1 = vertex[0].z;
    for (std::size_t n = 1; n < vertex.size(); ++n) {
      const TVec3& v = vertex[n];
      if (v.x < b.x0) b.x0 = v.x;
      if (v.y < b.y0) b.y0 = v.y;
      if (v.z < b.z0) b.z0 = v.z;
      if (v.x > b.x1) b.x1 = v.x;
      if (v.y > b.y1) b.y1 = v.y;
      if (v.z > b.z1) b.z1 = v.z;
    }
  }
  b.Update();
}

int TSolid::AddFace(std::vector<int> indices) {
  if (indices.size() < 3) return -1;
  for (int i : indices)
    if (i < 0 || i >= static_cast<int>(vertex.size())) return -1;
  const int fi = static_cast<int>(face.size());
  face.push_back(TFace{});
  face.back().indices = std::move(indices);
  face.back().Update(vertex);
  const std::vector<int>& idx = face.back().indices;
  for (std::size_t i = 0; i < idx.size(); ++i) {
    const int a = idx[i], b = idx[i == 0 ? idx.size() - 1 : i - 1];
    if (FindEdge(a, b) >= 0) continue;
    int face1 = -1;
    for (int f = 0; f < fi; ++f)
      if (face[f].ContainsVertex(a) && face[f].ContainsVertex(b)) face1 = f;
    solidedge.push_back({a, b, fi, face1});
  }
  return fi;
}

int TSolid::FindEdge(int a, int b) const {
  for (std::size_t n = 0; n < solidedge.size(); ++n) {
    const TSolidEdge& e = solidedge[n];
    if ((e.a == a && e.b == b) || (e.a == b && e.b == a)) return static_cast<int>(n);
  }
  return -1;
}

int TSolid::IntersectsRay(const TVec3& p0, const TVec3& p1) const {
  if (!aabb.IntersectsRay(p0, p1)) return 0;
  if (IntersectsPoint(p0, 0) || IntersectsPoint(p1, 0)) return 1;
  TVec3 hit;
  for (std::size_t n = 0; n < face.size(); ++n) {
    if (!face[n].IntersectsRay(p0, p1, hit)) continue;
    bool inside = true;
    for (std::size_t m = 0; m < face.size() && inside; ++m)
      if (m != n && face[m].DistanceToPoint(hit) > 0) inside = false;
    if (inside) return 1;
  }
  return 0;
}

int TSolid::ContainsAABB(const TAABB& box) const {
  for (int c = 0; c < 8; ++c)
    if (!IntersectsPoint(Corner(box, c), 0)) return 0;
  return 1;
}

int TSolid::IntersectsSolid(const TSolid& other) const {
  if (!aabb.IntersectsAABB(other.aabb, 0)) return 0;
  for (const TVec3& v : vertex)
    if (other.IntersectsPoint(v, 0)) return 1;
  for (const TVec3& v : other.vertex)
    if (IntersectsPoint(v, 0)) return 1;
  for (const TSolidEdge& e : solidedge)
    if (other.IntersectsRay(vertex[e.a], vertex[e.b])) return 1;
  for (const TSolidEdge& e : other.solidedge)
    if (IntersectsRay(other.vertex[e.a], other.vertex[e.b])) return 1;
  return 0;
}

int TSolid::IntersectsAABB(const TAABB& box) const {
  if (!aabb.IntersectsAABB(box, 0)) return 0;
  FaceTests tests(*this);
  const int decided = tests.Decide(box);
  return decided >= 0 ? decided : LaterSteps(*this, box);
}

void TSolid::IntersectsAABBs(std::span<const TAABB> boxes, std::span<int> out) const {
  const std::size_t count = std::min(boxes.size(), out.size());
  FaceTests tests(*this);
  for (std::size_t n = 0; n < count; ++n) {
    const TAABB& box = boxes[n];
    int r = 0;
    if (aabb.IntersectsAABB(box, 0)) {
      r = tests.Decide(box);
      if (r < 0) r = LaterSteps(*this, box);
    }
    out[n] = r;
  }
}

void TSolid::Check() const {
  const TVec3 centre = aabb.Center();
  for (const TFace& f : face)
    if (f.DistanceToPoint(centre) > 0) RuntimeError("Bad solid");
}

Ref<TSolid> SolidBox(float w, float h, float d) {
  Ref<TSolid> s = New<TSolid>();
  const float a = DoubleToFloat(w / 2.0), b = DoubleToFloat(h / 2.0), c = DoubleToFloat(d / 2.0);
  s->AddVertex(-a, -b, -c);
  s->AddVertex(a, -b, -c);
  s->AddVertex(a, -b, c);
  s->AddVertex(-a, -b, c);
  s->AddVertex(-a, b, -c);
  s->AddVertex(a, b, -c);
  s->AddVertex(a, b, c);
  s->AddVertex(-a, b, c);
  s->AddFace({0, 1, 2, 3});
  s->AddFace({4, 5, 6, 7});
  s->AddFace({0, 1, 5, 4});
  s->AddFace({1, 2, 6, 5});
  s->AddFace({2, 3, 7, 6});
  s->AddFace({3, 0, 4, 7});
  return s;
}

Ref<TSolid> SolidPyramid(float w, float h, float d) {
  Ref<TSolid> s = New<TSolid>();
  const float a = DoubleToFloat(w / 2.0), b = DoubleToFloat(h / 2.0), c = DoubleToFloat(d / 2.0);
  s->AddVertex(0, b, 0);
  s->AddVertex(-a, -b, -c);
  s->AddVertex(a, -b, -c);
  s->AddVertex(-a, -b, c);
  s->AddVertex(a, -b, c);
  s->AddFace({0, 1, 2});
  s->AddFace({0, 2, 4});
  s->AddFace({0, 3, 4});
  s->AddFace({0, 3, 1});
  s->AddFace({1, 2, 4, 3});
  return s;
}

}  // namespace engine

