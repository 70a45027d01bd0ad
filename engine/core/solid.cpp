#include "engine/core/solid.h"

#include <cmath>

#include "engine/core/error.h"
#include "engine/core/mat4.h"

namespace engine {

namespace {
float F(double v) { return static_cast<float>(v); }

TVec3 Corner(const TAABB& b, int c) { return {c & 1 ? b.x1 : b.x0, c & 2 ? b.y1 : b.y0, c & 4 ? b.z1 : b.z0}; }
}  // namespace

const ClassInfo& TSolid::StaticClass() {
  return DescribeClass<TSolid, Object>("TSolid", [](auto& c) { c.template Field<&TSolid::aabb>("aabb"); });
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

bool TSolid::SeparatedByFace(const TAABB& box) const {
  // The margin stays far above the rounding of the exact tests, so this
  // early answer never differs from theirs.
  // Only for proper boxes: the exact tests treat a box with a minimum above
  // its maximum in ways no plane test can foresee.
  if (!(box.x0 <= box.x1 && box.y0 <= box.y1 && box.z0 <= box.z1)) return false;
  double scale = 1;
  for (float v : {box.x0, box.y0, box.z0, box.x1, box.y1, box.z1, aabb.x0, aabb.y0, aabb.z0, aabb.x1, aabb.y1, aabb.z1})
    scale = std::fmax(scale, std::fabs(double(v)));
  for (const TFace& f : face) {
    const double nx = f.nx, ny = f.ny, nz = f.nz;
    const double margin = 1e-5 * scale * (std::fabs(nx) + std::fabs(ny) + std::fabs(nz));
    // The corner of the box farthest behind the face.
    const double near = nx * (nx > 0 ? box.x0 : box.x1) + ny * (ny > 0 ? box.y0 : box.y1) +
                        nz * (nz > 0 ? box.z0 : box.z1) + f.d;
    if (!(near > margin)) continue;
    double front = -HUGE_VAL;
    for (const TVec3& v : vertex) {
      const double dv = nx * v.x + ny * v.y + nz * v.z + f.d;
      if (std::isnan(dv)) return false;  // the exact tests let NaN through
      front = std::fmax(front, dv);
    }
    if (near > front + margin) return true;
  }
  return false;
}

int TSolid::IntersectsAABB(const TAABB& box) const {
  if (!aabb.IntersectsAABB(box, 0)) return 0;
  if (SeparatedByFace(box)) return 0;
  if (IntersectsPoint({box.cx, box.cy, box.cz}, 0)) return 1;
  for (int c = 0; c < 8; ++c)
    if (IntersectsPoint(Corner(box, c), 0)) return 1;
  for (const TVec3& v : vertex)
    if (box.IntersectsPoint(v, 0)) return 1;
  // The box's twelve edges join corners that differ in one coordinate.
  for (int c = 0; c < 8; ++c)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(c & bit) && IntersectsRay(Corner(box, c), Corner(box, c | bit))) return 1;
  for (const TSolidEdge& e : solidedge)
    if (box.IntersectsRay(vertex[e.a], vertex[e.b])) return 1;
  return 0;
}

void TSolid::Check() const {
  const TVec3 centre = aabb.Center();
  for (const TFace& f : face)
    if (f.DistanceToPoint(centre) > 0) RuntimeError("Bad solid");
}

Ref<TSolid> SolidBox(float w, float h, float d) {
  Ref<TSolid> s = New<TSolid>();
  const float a = F(w / 2.0), b = F(h / 2.0), c = F(d / 2.0);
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
  const float a = F(w / 2.0), b = F(h / 2.0), c = F(d / 2.0);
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

