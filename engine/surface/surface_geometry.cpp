// TSurface: operations that compute or rewrite geometry as a whole: normals,
// tangents and binormals, box mapping, winding reversal, moving, scaling,
// rotating and transforming, appending, extracting, slicing and plane tests.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/physics/physics_binding.h"
#include "engine/surface/surface.h"
#include "engine/surface/surface_arrays.h"

namespace engine {

namespace {

struct Sum {
  // Accumulates in double so that many small face normals lose little precision before the final
  // normalisation.
  double x = 0, y = 0, z = 0;
  void Add(const TVec3& v) { x += v.x, y += v.y, z += v.z; }
  TVec3 Normalized() const {
    const double len = std::sqrt(x * x + y * y + z * z);
    // A zero sum, or one of opposing normals that cancel out, gives the zero vector rather than
    // dividing by zero.
    if (!(len > 0)) return {};
    return {static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len)};
  }
};

// The most vertices a merge may leave in the target: what its indices can
// address when the source brings triangles, and never more than 65535 for
// the surface's own 16-bit indices.
long long MergeLimit(const TSurface& target, const TSurface& source) {
  // Example: a target of 200 vertices with 1-byte indices and a source that brings triangles is
  // limited to 256, so a 100-vertex source is refused. Without source triangles or target indices,
  // the 16-bit limit applies.
  if (source.CountIndices() == 0 || !target.indicearray) return TSurface::kMaxShortIndexVertices;
  switch (target.IndiceSize()) {
    case 1: return 0xFF + 1;
    case 4: return INT_MAX;
    default: return TSurface::kMaxShortIndexVertices;
  }
}

// Used with a matrix whose translation was zeroed, so directions are turned and scaled but not
// moved, then renormalised.
TVec3 CarryDirection(const TMat4& rotation, const TVec3& v) { return rotation.TimesVector(v).Normalize(); }

}  // namespace

// ---- Normals and tangent frames ----

int TSurface::UpdateNormals(int smoothing) {
  const int triangles = CountTriangles();
  const int vertices = CountVertices();
  // Smoothing groups corners by exact position, so vertices that share a position but are split
  // for texture seams still get one common normal.
  std::map<std::array<float, 3>, Sum> byPosition;
  // The per-vertex sums are only allocated in flat mode.
  std::vector<Sum> byVertex(smoothing ? 0 : static_cast<std::size_t>(vertices));
  std::vector<bool> used(static_cast<std::size_t>(vertices), false);
  auto key = [this](int v) {
    const TVec3 p = GetVertexPosition(v);
    return std::array<float, 3>{p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};  // -0 and 0 are one key
  };
  for (int t = 0; t < triangles; ++t) {
    const int corner[3] = {TriangleVertex(t, 0), TriangleVertex(t, 1), TriangleVertex(t, 2)};
    const TVec3 a = GetVertexPosition(corner[0]), b = GetVertexPosition(corner[1]), c = GetVertexPosition(corner[2]);
    // The cross product is not normalised, and its length grows with the triangle's area, so
    // larger faces weigh more in each sum.
    const TVec3 n = b.Minus(a).Cross(c.Minus(b));
    for (int v : corner) {
      // Records which vertices appear in any triangle; in flat mode the others keep their current
      // normal.
      used[static_cast<std::size_t>(v)] = true;
      if (smoothing)
        byPosition[key(v)].Add(n);
      else
        byVertex[static_cast<std::size_t>(v)].Add(n);
    }
  }
  for (int v = 0; v < vertices; ++v) {
    if (smoothing) {
      auto it = byPosition.find(key(v));
      // A vertex whose position no triangle uses finds no group and keeps its normal.
      if (it != byPosition.end()) SetVertexNormal(v, it->second.Normalized());
    } else if (used[static_cast<std::size_t>(v)]) {
      SetVertexNormal(v, byVertex[static_cast<std::size_t>(v)].Normalized());
    }
  }
  return 0;
}

int TSurface::UpdateTangentsAndBinormals() {
  // Needs indices and the first texture-coordinate set; without them, the existing arrays are left
  // as they are.
  if (!indicearray || !texcoordarray[0]) return 0;
  const int vertices = CountVertices();
  for (Ref<TVertexArray>* a : {&tangentarray, &binormalarray}) {
    // Both arrays are created if missing and zeroed to 12 bytes per vertex before any check, so a
    // later early return still leaves zero vectors.
    if (!*a) *a = surface_arrays::Make(a == &tangentarray ? surface_arrays::kTangent : surface_arrays::kBinormal);
    (*a)->Unlock();
    (*a)->data.Resize(static_cast<std::size_t>(vertices) * 12);
    (*a)->data.FillBytes(0);
  }
  // The first coordinate set must hold exactly 8 bytes per vertex, or the calculation stops after
  // the zeroing.
  if (texcoordarray[0]->data.Size() / 8 != static_cast<std::size_t>(vertices)) {
    log::Warning("Mesh error in surface tangent/binormal calculation.");
    return 0;
  }
  std::vector<bool> done(static_cast<std::size_t>(vertices), false);
  int errors = 0;
  const int triangles = CountTriangles();
  for (int t = 0; t < triangles; ++t) {
    const int a = TriangleVertex(t, 0), b = TriangleVertex(t, 1), c = TriangleVertex(t, 2);
    // A triangle that names one vertex twice has no frame; it is counted and reported once at the
    // end.
    if (a == b || b == c || a == c) {
      ++errors;
      continue;
    }
    auto& d = done;
    // The first triangle to reach a vertex sets its frame; later triangles only fill vertices
    // still unset.
    if (d[static_cast<std::size_t>(a)] && d[static_cast<std::size_t>(b)] && d[static_cast<std::size_t>(c)]) continue;
    const TVec3 pa = GetVertexPosition(a), pb = GetVertexPosition(b), pc = GetVertexPosition(c);
    const TVec2 ta = GetVertexTexCoords(a, 0), tb = GetVertexTexCoords(b, 0), tc = GetVertexTexCoords(c, 0);
    const TVec3 e1 = pb.Minus(pa), e2 = pc.Minus(pa);
    const float du1 = tb.x - ta.x, dv1 = tb.y - ta.y, du2 = tc.x - ta.x, dv2 = tc.y - ta.y;
    // The reciprocal of the texture-space determinant. Only its sign is used below, to flip the
    // frame for mirrored coordinates.
    const float r = 1.0f / (du1 * dv2 - du2 * dv1);
    if (r == 0) continue;
    const float s = r < 0 ? -1.0f : 1.0f;
    // Example: positions (0,0,0), (1,0,0), (0,1,0) with coordinates (0,0), (1,0), (0,1) give
    // du1=1, dv1=0, du2=0, dv2=1, so tangent (1,0,0) and binormal (0,1,0).
    const TVec3 tangent = e1.Scale(dv2).Minus(e2.Scale(dv1)).Scale(s).Normalize();
    const TVec3 binormal = e2.Scale(du1).Minus(e1.Scale(du2)).Scale(s).Normalize();
    // A frame that collapses to zero length is skipped, leaving those vertices for a later
    // triangle.
    if (tangent.IsNull(0) || binormal.IsNull(0)) continue;
    for (int v : {a, b, c}) {
      if (d[static_cast<std::size_t>(v)]) continue;
      d[static_cast<std::size_t>(v)] = true;
      surface_arrays::PokeVec3(tangentarray->data, static_cast<std::size_t>(v) * 12, tangent);
      surface_arrays::PokeVec3(binormalarray->data, static_cast<std::size_t>(v) * 12, binormal);
    }
  }
  if (errors) log::Warning(std::to_string(errors) + " mesh errors in surface tangent/binormal calculation.");
  return 0;
}

// ---- Texture mapping and winding ----

int TSurface::BoxMap(const TVec2* scale, const TVec3* offset) {
  const TVec2 s = scale ? *scale : TVec2{1, 1};
  const TVec3 o = offset ? *offset : TVec3{};
  // An indexed surface is mapped through its triangles; a vertex shared by
  // triangles that face different axes keeps the last mapping.
  const bool indexed = CountIndices() > 0;
  // Without indices, vertices are read as consecutive triples, so 3t, 3t+1 and 3t+2 form triangle
  // t.
  const int triangles = indexed ? CountTriangles() : CountVertices() / 3;
  for (int t = 0; t < triangles; ++t) {
    int v[3];
    for (int c = 0; c < 3; ++c) v[c] = indexed ? TriangleVertex(t, c) : 3 * t + c;
    const TVec3 p[3] = {GetVertexPosition(v[0]), GetVertexPosition(v[1]), GetVertexPosition(v[2])};
    TVec3 n;
    TriangleNormal(p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z, n);
    // The normal's main axis picks the projection: axis 1 uses (z, y), axis 2 uses (x, z) and any
    // other value uses (x, y).
    const int axis = n.GetMainAxis();
    for (int c = 0; c < 3; ++c) {
      float u, w;
      if (axis == 1)
        u = p[c].z + o.z, w = p[c].y + o.y;
      else if (axis == 2)
        u = p[c].x + o.x, w = p[c].z + o.z;
      else
        u = p[c].x + o.x, w = p[c].y + o.y;
      // The offset is added before dividing by the scale. Example: axis 0, scale (2,2), point x=4,
      // y=6 and no offset give (2,3).
      SetVertexTexCoords(v[c], {u / s.x, w / s.y}, 0);
    }
  }
  return 0;
}

int TSurface::Flip() {
  const int triangles = CountTriangles();
  // Returns with nothing done when there are no triangles, so the index array is only touched when
  // it holds some.
  if (triangles == 0) return 0;
  // A locked index buffer would keep drawing the old winding.
  indicearray->Unlock();
  const int size = IndiceSize();
  ByteBlock& d = indicearray->data;
  // Swaps the first and third index of each triangle byte by byte, whatever the index width, so
  // (a,b,c) becomes (c,b,a).
  for (int t = 0; t < triangles; ++t) {
    const std::size_t first = static_cast<std::size_t>(3 * t) * static_cast<std::size_t>(size);
    const std::size_t third = first + 2 * static_cast<std::size_t>(size);
    for (int k = 0; k < size; ++k) {
      const std::uint8_t x = d.PeekByte(first + k);
      d.PokeByte(first + k, d.PeekByte(third + k));
      d.PokeByte(third + k, x);
    }
  }
  if (normalarray) normalarray->Unlock();
  return 0;
}

// ---- Moving, scaling, rotating, transforming ----

int TSurface::Translate(const float* t) {
  const int n = CountVertices();
  for (int v = 0; v < n; ++v) {
    const TVec3 p = GetVertexPosition(v);
    VertexPosition(v, p.x + t[0], p.y + t[1], p.z + t[2]);
  }
  // Moving every point by the same amount moves both box corners and the centre by it too, so no
  // rescan of the vertices is needed.
  aabb.x0 += t[0], aabb.y0 += t[1], aabb.z0 += t[2];
  aabb.x1 += t[0], aabb.y1 += t[1], aabb.z1 += t[2];
  aabb.cx += t[0], aabb.cy += t[1], aabb.cz += t[2];
  aabb.UpdateRadius();
  return 0;
}

int TSurface::Scale(const float* s) {
  const int n = CountVertices();
  for (int v = 0; v < n; ++v) {
    const TVec3 p = GetVertexPosition(v);
    VertexPosition(v, p.x * s[0], p.y * s[1], p.z * s[2]);
  }
  // Example: x0=-1 and x1=2 scaled by -3 become 3 and -6, which the swap below turns back into -6
  // and 3.
  aabb.x0 *= s[0], aabb.y0 *= s[1], aabb.z0 *= s[2];
  aabb.x1 *= s[0], aabb.y1 *= s[1], aabb.z1 *= s[2];
  // A negative factor swaps the two corners of that axis.
  if (aabb.x0 > aabb.x1) std::swap(aabb.x0, aabb.x1);
  if (aabb.y0 > aabb.y1) std::swap(aabb.y0, aabb.y1);
  if (aabb.z0 > aabb.z1) std::swap(aabb.z0, aabb.z1);
  aabb.Update();
  return 0;
}

int TSurface::Rotate(const float* angles) {
  TVec3 euler{angles[0], angles[1], angles[2]};
  // The three angles are turned into a quaternion and then a rotation matrix, so one matrix serves
  // every vertex.
  const TMat4 r = TMat4::FromRotation(euler.ToQuat());
  const int n = CountVertices();
  for (int v = 0; v < n; ++v) {
    const TVec3 p = r.TimesPoint(GetVertexPosition(v));
    VertexPosition(v, p.x, p.y, p.z);
    // Normals go through TimesPoint as well; a rotation matrix built here carries no translation
    // to move them by. The box is not recomputed.
    const TVec3 normal = r.TimesPoint(GetVertexNormal(v));
    VertexNormal(v, normal.x, normal.y, normal.z);
  }
  if (vertexarray) vertexarray->Unlock();
  if (normalarray) normalarray->Unlock();
  return 0;
}

// Only positions are transformed; normals and the box keep their current values.
int TSurface::TForm(const TMat4& m) {
  const int n = CountVertices();
  for (int v = 0; v < n; ++v) {
    const TVec3 p = m.TimesPoint(GetVertexPosition(v));
    VertexPosition(v, p.x, p.y, p.z);
  }
  return 0;
}

// ---- Appending and extracting ----

int TSurface::Add(TSurface& target, const TMat4* matrix) {
  // Counts are taken once, so that a surface added to itself appends one
  // copy of what it held before.
  const int count = CountVertices();
  const int indices = CountIndices();
  const int m = target.CountVertices();
  const long long limit = MergeLimit(target, *this);
  // A refused merge is logged and returns 0 before the target is changed.
  if (static_cast<long long>(count) + m > limit) {
    log::Warning("Surface merge refused: " + std::to_string(static_cast<long long>(count) + m) +
                 " vertices are more than the target's indices can address (" + std::to_string(limit) + ")");
    return 0;
  }
  // The source box is copied before the target changes, because the target may be this surface.
  const TAABB sourceBox = aabb;
  target.Unlock();
  // An empty target takes the source box as it is, rather than joining it with the target's
  // existing box.
  if (m > 0) {
    target.aabb.Add(sourceBox);
    target.aabb.Update();
  } else {
    target.aabb = sourceBox;
  }

  // The point matrix keeps the full transform, while the direction matrix drops translation for
  // normals, binormals and tangents.
  TMat4 point, direction;
  if (matrix) {
    point = *matrix;
    direction = *matrix;
    direction.tx = direction.ty = direction.tz = 0;
  }
  const bool binormals = binormalarray != nullptr, tangents = tangentarray != nullptr;
  for (int i = 0; i < count; ++i) {
    TVec3 p = GetVertexPosition(i), n = GetVertexNormal(i);
    const TVec2 t0 = GetVertexTexCoords(i, 0), t1 = GetVertexTexCoords(i, 1);
    const int r = VertexRed(i), g = VertexGreen(i), b = VertexBlue(i), a = VertexAlpha(i);
    TVec3 binormal = binormals ? GetVertexBinormal(i) : TVec3{};
    TVec3 tangent = tangents ? GetVertexTangent(i) : TVec3{};
    if (matrix) {
      p = point.TimesPoint(p);
      n = CarryDirection(direction, n);
      binormal = CarryDirection(direction, binormal);
      tangent = CarryDirection(direction, tangent);
    }
    target.AddVertex2(p.x, p.y, p.z, n.x, n.y, n.z, t0.x, t0.y, t1.x, t1.y, r, g, b, a);
    // After this append the target holds m + count vertices at 12 bytes each; binormal and tangent
    // arrays are grown to that size so every vertex has an entry.
    const std::size_t total = static_cast<std::size_t>(m + count) * 12;
    if (binormals) {
      if (!target.binormalarray) target.binormalarray = surface_arrays::Make(surface_arrays::kBinormal);
      target.binormalarray->Unlock();
      if (target.binormalarray->data.Size() < total) target.binormalarray->data.Resize(total);
      surface_arrays::PokeVec3(target.binormalarray->data, static_cast<std::size_t>(m + i) * 12, binormal);
    }
    if (tangents) {
      if (!target.tangentarray) target.tangentarray = surface_arrays::Make(surface_arrays::kTangent);
      target.tangentarray->Unlock();
      if (target.tangentarray->data.Size() < total) target.tangentarray->data.Resize(total);
      surface_arrays::PokeVec3(target.tangentarray->data, static_cast<std::size_t>(m + i) * 12, tangent);
    }
  }
  // Source indices are shifted past the target's earlier vertices. Example: with m=10, source
  // triangle (0,1,2) becomes (10,11,12).
  for (int k = 0; k < indices; ++k) target.AddIndice(IndiceVertex(k) + m);
  return 1;
}

int TSurface::Extract(const TAABB& box, TSurface& target, int maximum) {
  if (updateCollisionNeeded) UpdateCollision();
  if (!CollisionLive()) return 0;
  const int triangles = CountTriangles();
  // A maximum of zero or less means every triangle; a surface without triangles then returns 0.
  if (maximum <= 0) maximum = triangles;
  if (maximum <= 0) return 0;
  // Output buffers hold three indices and one attribute for each face up to the maximum.
  std::vector<int> indexList(static_cast<std::size_t>(maximum) * 3), attributes(static_cast<std::size_t>(maximum));
  const float* vertexList = nullptr;
  int vertexCount = 0, stride = 0;
  const float p0[3] = {box.x0, box.y0, box.z0}, p1[3] = {box.x1, box.y1, box.z1};
  const int faces = physics::NewtonTreeCollisionGetVertexListIndexListInAABB(
      newtonCollision, p0, p1, &vertexList, &vertexCount, &stride, indexList.data(), maximum, attributes.data());
  if (faces <= 0) return 0;

  // The corners are read before the target changes: it may be this surface.
  std::vector<TVec3> corners;
  corners.reserve(static_cast<std::size_t>(faces) * 3);
  for (int i = 0; i < faces; ++i) {
    const int t = attributes[static_cast<std::size_t>(i)];
    // Each attribute must be a triangle number stored when the tree was built from this surface;
    // any other value goes to RuntimeError.
    if (t < 0 || t >= triangles) RuntimeError("The surface's collision tree names triangle " + std::to_string(t));
    for (int c = 0; c < 3; ++c) corners.push_back(GetVertexPosition(TriangleVertex(t, c)));
  }

  const int old = target.CountVertices();
  if (!target.vertexarray) target.vertexarray = surface_arrays::Make(surface_arrays::kPosition);
  target.vertexarray->Unlock();
  const int total = old + 3 * faces;
  // Every extracted face adds three unshared vertices, so positions grow by 3 × faces entries.
  target.vertexarray->data.Resize(static_cast<std::size_t>(total) * static_cast<std::size_t>(target.PositionStride()));
  for (int k = 0; k < 3 * faces; ++k) {
    const TVec3& p = corners[static_cast<std::size_t>(k)];
    target.WritePosition(old + k, p.x, p.y, p.z);
    if (old == 0 && k == 0) {
      // An empty target's box starts at its first point, not at the origin.
      target.aabb.x0 = target.aabb.x1 = p.x;
      target.aabb.y0 = target.aabb.y1 = p.y;
      target.aabb.z0 = target.aabb.z1 = p.z;
    }
    target.GrowBox(p);
  }
  target.aabb.Update();

  // Pads every other existing array to the new vertex count so all arrays stay the same length.
  // New colours are 255 and everything else is zero.
  auto resize = [total](Ref<TVertexArray>& a, int bytes, std::uint8_t fill) {
    if (!a) return;
    const std::size_t before = a->data.Size();
    a->data.Resize(static_cast<std::size_t>(total) * static_cast<std::size_t>(bytes));
    for (std::size_t at = before; at < a->data.Size(); ++at) a->data.PokeByte(at, fill);
  };
  resize(target.normalarray, 12, 0);
  resize(target.texcoordarray[0], 8, 0);
  resize(target.texcoordarray[1], 8, 0);
  resize(target.colorarray, 4, 255);
  resize(target.boneindicearray, 4, 0);
  resize(target.boneweightarray, 4, 0);
  // Tangents and binormals are dropped, because the new vertices have none.
  target.tangentarray.reset();
  target.binormalarray.reset();
  target.Unlock();
  return faces;
}

// ---- Slicing and plane tests ----

int TSurface::Slice(const TPlane& plane, TSurface* front, TSurface* back, int flag) {
  // Triangles are read before any is written: front or back may be this
  // surface.
  const int triangles = CountTriangles();
  // Every corner is copied first, so writing into front or back cannot change the triangles still
  // to be read.
  std::vector<TVec3> corners;
  corners.reserve(static_cast<std::size_t>(triangles) * 3);
  for (int t = 0; t < triangles; ++t)
    for (int c = 0; c < 3; ++c) corners.push_back(GetVertexPosition(TriangleVertex(t, c)));
  int result = 0;
  for (int t = 0; t < triangles; ++t) {
    const TVec3* p = &corners[static_cast<std::size_t>(t) * 3];
    // The result is 1 when any triangle straddled the plane and was split or sent whole by the
    // flag.
    if (SliceTriangle(front, back, p[0], p[1], p[2], plane, flag)) result = 1;
  }
  return result;
}

namespace {

int Sign(float d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }

// Appends points (position only) and triangles over them, in order.
void Emit(TSurface* side, std::initializer_list<TVec3> points, std::initializer_list<std::array<int, 3>> tris) {
  // A null side discards what would go there.
  if (!side) return;
  std::vector<int> v;
  // Each point becomes a new vertex, so emitted triangles never share vertices; triangle corners
  // index into this call's points.
  for (const TVec3& p : points) v.push_back(side->AddVertex(&p.x, nullptr, nullptr, nullptr));
  for (const auto& t : tris) side->AddTriangle(v[t[0]], v[t[1]], v[t[2]]);
}

TVec3 Cut(const TPlane& plane, const TVec3& a, const TVec3& b) { return plane.IntersectsLine(TLine::FromEndPoints(a, b)); }

}  // namespace

int TSurface::SliceTriangle(TSurface* front, TSurface* back, const TVec3& p0, const TVec3& p1, const TVec3& p2,
                            const TPlane& plane, int flag) {
  const float d[3] = {plane.DistanceToPoint(p0), plane.DistanceToPoint(p1), plane.DistanceToPoint(p2)};
  int s[3];
  // Corners within 0.001 of the plane count as on it.
  for (int i = 0; i < 3; ++i) s[i] = std::fabs(d[i]) < 0.001f ? 0 : Sign(d[i]);

  // On-plane corners take the side of the others. Example: d = (0.0005, 2, 3) gives signs (0,1,1),
  // which the rule for corner 0 turns into (1,1,1), so the whole triangle goes to front.
  if (s[0] == 0 && s[1] == 0) s[0] = s[1] = s[2];
  if (s[0] == 0 && s[2] == 0) s[0] = s[2] = s[1];
  if (s[1] == 0 && s[2] == 0) s[1] = s[2] = s[0];
  if (s[2] == 0 && s[0] == s[1] && s[0] != 0) s[2] = s[0];
  if (s[1] == 0 && s[0] == s[2] && s[0] != 0) s[1] = s[0];
  if (s[0] == 0 && s[1] == s[2] && s[1] != 0) s[0] = s[1];
  // Any corner still marked zero takes the sign of its raw distance, which stays 0 only when the
  // distance is exactly zero.
  for (int i = 0; i < 3; ++i)
    if (s[i] == 0) s[i] = Sign(d[i]);

  if (s[0] == s[1] && s[1] == s[2]) {
    // Zero and negative signs go to back, so a triangle lying in the plane lands in back.
    Emit(s[0] <= 0 ? back : front, {p0, p1, p2}, {{0, 1, 2}});
    return 0;
  }
  // Flag 1 sends a straddling triangle whole to front and flag -1 whole to back, instead of
  // cutting it.
  if (flag == 1) {
    Emit(front, {p0, p1, p2}, {{0, 1, 2}});
    return 1;
  }
  if (flag == -1) {
    Emit(back, {p0, p1, p2}, {{0, 1, 2}});
    return 1;
  }
  auto sideOf = [&](int sign) { return sign > 0 ? front : back; };
  // Example: signs (1,1,-1) cut edges p0–p2 and p1–p2. The quad p0, p1, i0, i1 is split into two
  // triangles on front, and the tip p2, i0, i1 goes to back.
  if (s[0] == s[1]) {
    const TVec3 i0 = Cut(plane, p0, p2), i1 = Cut(plane, p1, p2);
    Emit(sideOf(s[0]), {p0, p1, i0, i1}, {{2, 0, 1}, {2, 1, 3}});
    Emit(sideOf(s[2]), {p2, i0, i1}, {{0, 1, 2}});
  } else if (s[0] == s[2]) {
    const TVec3 i0 = Cut(plane, p0, p1), i1 = Cut(plane, p1, p2);
    Emit(sideOf(s[0]), {p0, p2, i0, i1}, {{0, 2, 1}, {2, 3, 1}});
    Emit(sideOf(s[1]), {p1, i0, i1}, {{0, 2, 1}});
  } else if (s[1] == s[2]) {
    const TVec3 i0 = Cut(plane, p0, p2), i1 = Cut(plane, p1, p0);
    Emit(sideOf(s[1]), {p1, p2, i0, i1}, {{0, 1, 2}, {0, 2, 3}});
    Emit(sideOf(s[0]), {p0, i0, i1}, {{0, 2, 1}});
  } else {
    // One corner lies exactly on the plane and the other two on opposite
    // sides: the cut runs from that corner across the opposite edge.
    const int k = s[0] == 0 ? 0 : s[1] == 0 ? 1 : 2;
    const TVec3 p[3] = {p0, p1, p2};
    const TVec3 &pk = p[k], &pa = p[(k + 1) % 3], &pb = p[(k + 2) % 3];
    const TVec3 i = Cut(plane, pa, pb);
    Emit(sideOf(s[(k + 1) % 3]), {pk, pa, i}, {{0, 1, 2}});
    Emit(sideOf(s[(k + 2) % 3]), {pk, i, pb}, {{0, 1, 2}});
  }
  return 1;
}

// Returns 1 when every vertex is in front and -1 when every vertex is behind. Any vertex exactly
// on the plane, vertices on both sides, or an empty surface give 0.
int TSurface::IntersectsPlane(const TPlane& plane) const {
  bool front = false, back = false;
  const int n = CountVertices();
  for (int v = 0; v < n; ++v) {
    const float d = plane.DistanceToPoint(GetVertexPosition(v));
    if (d == 0) return 0;
    if (d > 0)
      front = true;
    else if (d < 0)
      back = true;
    if (front && back) return 0;
  }
  return front ? 1 : back ? -1 : 0;
}

}  // namespace engine
