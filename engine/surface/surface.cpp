// TSurface: construction, counts, building, vertex access, the box, state
// and locking.
#include "engine/surface/surface.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/error.h"
#include "engine/material/material.h"
#include "engine/physics/shape_world.h"
#include "engine/surface/surface_arrays.h"

namespace engine {

// Describes TSurface to the class registry as a class derived from Object, under the name
// "TSurface".
const ClassInfo& TSurface::StaticClass() {
  return DescribeClass<TSurface, Object>("TSurface");
}

namespace {

// Byte offset of a vertex's entry in an array, computed in size_t so a large vertex number times
// the entry size cannot overflow int; for example, vertex 10 in the 12-byte normal array starts at
// byte 120.
std::size_t At(int vertex, int bytes) { return static_cast<std::size_t>(vertex) * static_cast<std::size_t>(bytes); }

// The vertex at an index position. A position outside the indices is the
// caller's mistake: a script sees a script error, an export ends the process
// as for every engine error.
int IndexAt(const TSurface& s, std::int64_t position) {
  // A size of 0 means there is no index array or its type is unknown; then every position counts
  // as out of range.
  const int size = s.IndiceSize();
  if (!size || position < 0 || position >= s.CountIndices())
    throw ArgumentError("Index position " + std::to_string(position) + " is out of range");
  // Narrowing to int is sound here, because the position was already checked against CountIndices,
  // which is an int.
  const std::size_t at = At(static_cast<int>(position), size);
  switch (size) {
    case 1: return s.indicearray->data.PeekByte(at);
    case 2: return s.indicearray->data.PeekShort(at);
    default: return s.indicearray->data.PeekInt(at);
  }
}

// Helpers for arrays that may be absent; a null array is skipped. The member functions call them
// as engine::Lock and engine::Unlock, because their own Lock and Unlock names would hide these.
void Lock(const Ref<TVertexArray>& a) {
  if (a) a->Lock();
}
void Unlock(const Ref<TVertexArray>& a) {
  if (a) a->Unlock();
}

}  // namespace

TSurface::TSurface() = default;

// The tree collision belongs to the shape world, so it is handed back there before the surface
// goes.
TSurface::~TSurface() { ReleaseCollision(); }

void TSurface::ReleaseCollision() {
  // Release is given the generation the collision was made in; the pointer is cleared in every
  // case.
  if (newtonCollision) shapes::Release(newtonCollision, collisionGeneration);
  newtonCollision = nullptr;
}

// True only while a collision exists and shapes::Live accepts the generation recorded with it.
bool TSurface::CollisionLive() const { return newtonCollision && shapes::Live(collisionGeneration); }

// ---- Counts and index access ----

int TSurface::PositionStride() const {
  // Each coordinate is a 4-byte float, so 2, 3 or 4 coordinates give a stride of 8, 12 or 16
  // bytes. Any other count gives 0, and the surface then counts no vertices.
  if (!vertexarray) return 0;
  const int c = vertexarray->coordinates;
  return c == 2 || c == 3 || c == 4 ? 4 * c : 0;
}

int TSurface::CountVertices() const {
  const int stride = PositionStride();
  // Counts whole entries only; a 30-byte block with a 12-byte stride holds 2 vertices.
  return stride ? static_cast<int>(vertexarray->data.Size() / static_cast<std::size_t>(stride)) : 0;
}

int TSurface::IndiceSize() const { return indicearray ? TElementArray::IndexSize(indicearray->type_) : 0; }

int TSurface::CountIndices() const {
  const int size = IndiceSize();
  return size ? static_cast<int>(indicearray->data.Size() / static_cast<std::size_t>(size)) : 0;
}

int TSurface::CountTriangles() const {
  const int size = IndiceSize();
  // Divides by the bytes of three indices; fourteen 16-bit indices (28 bytes) give 4 triangles,
  // and the last two indices are not counted.
  return size ? static_cast<int>(indicearray->data.Size() / (3 * static_cast<std::size_t>(size))) : 0;
}

int TSurface::IndiceVertex(int position) const { return IndexAt(*this, position); }

// The position counted wide: a triangle and corner a caller names may lie
// past int.
int TSurface::TriangleVertex(int triangle, int corner) const {
  // Triangle t, corner c is index position 3t+c. Only that position is range-checked, so corner 3
  // reads the first corner of the next triangle.
  return IndexAt(*this, 3 * std::int64_t{triangle} + corner);
}

void TSurface::CheckVertex(int vertex) const {
  if (vertex < 0 || vertex >= CountVertices())
    throw ArgumentError("Vertex " + std::to_string(vertex) + " is out of range (the surface has " +
                        std::to_string(CountVertices()) + " vertices)");
}

Ref<TVertexArray>& TSurface::TexCoordArray(int set) {
  // Only sets 0 and 1 exist; any other set number throws an ArgumentError.
  if (set < 0 || set >= texCoordSets)
    throw ArgumentError("Texture coordinate set " + std::to_string(set) + " does not exist");
  return texcoordarray[static_cast<std::size_t>(set)];
}

const Ref<TVertexArray>& TSurface::TexCoordArray(int set) const {
  // The const overload reuses the non-const one; that lookup only reads the array.
  return const_cast<TSurface*>(this)->TexCoordArray(set);
}

// ---- Building ----

void TSurface::WritePosition(int vertex, float x, float y, float z) {
  // No range check is made here, so callers must size the block first. z is written only when
  // there are 3 or more coordinates, and a fourth coordinate is left as the block holds it.
  ByteBlock& d = vertexarray->data;
  const int c = vertexarray->coordinates;
  const std::size_t at = At(vertex, PositionStride());
  d.PokeFloat(at, x);
  d.PokeFloat(at + 4, y);
  if (c > 2) d.PokeFloat(at + 8, z);
}

void TSurface::GrowBox(const TVec3& p) {
  // Only widens the corners; the centre, extents and radius come from aabb.Update, which every
  // caller runs afterwards.
  if (p.x < aabb.x0) aabb.x0 = p.x;
  if (p.y < aabb.y0) aabb.y0 = p.y;
  if (p.z < aabb.z0) aabb.z0 = p.z;
  if (p.x > aabb.x1) aabb.x1 = p.x;
  if (p.y > aabb.y1) aabb.y1 = p.y;
  if (p.z > aabb.z1) aabb.z1 = p.z;
}

int TSurface::AddVertex2(float x, float y, float z, float nx, float ny, float nz, float s0, float t0, float s1,
                         float t1, int r, int g, int b, int a) {
  // The new vertex's number, taken before any array grows.
  const int n = CountVertices();
  updateCollisionNeeded = 1;

  // The first vertex creates the position array. Unlock drops its GL buffer before the block is
  // written; the block then grows to n+1 entries of 4 bytes per coordinate.
  if (!vertexarray) vertexarray = surface_arrays::Make(surface_arrays::kPosition);
  vertexarray->Unlock();
  vertexarray->data.Resize(At(n + 1, 4 * vertexarray->coordinates));
  WritePosition(n, x, y, z);

  // Normals are stored only once some vertex has a nonzero one. An array first made here is sized
  // for all n+1 vertices at once, so it keeps one entry per vertex.
  if (normalarray || nx != 0 || ny != 0 || nz != 0) {
    if (!normalarray) normalarray = surface_arrays::Make(surface_arrays::kNormal);
    normalarray->data.Resize(At(n + 1, 12));
    normalarray->Unlock();
    surface_arrays::PokeVec3(normalarray->data, At(n, 12), {nx, ny, nz});
  }

  // Row 0 feeds texture set 0 and row 1 feeds set 1, with the same rule: the array appears only
  // for a nonzero pair.
  const float st[texCoordSets][2] = {{s0, t0}, {s1, t1}};
  for (int set = 0; set < texCoordSets; ++set) {
    Ref<TVertexArray>& tc = texcoordarray[static_cast<std::size_t>(set)];
    if (tc || st[set][0] != 0 || st[set][1] != 0) {
      if (!tc) tc = surface_arrays::Make(set == 0 ? surface_arrays::kTexCoords0 : surface_arrays::kTexCoords1);
      tc->data.Resize(At(n + 1, 8));
      tc->Unlock();
      tc->data.PokeFloat(At(n, 8), st[set][0]);
      tc->data.PokeFloat(At(n, 8) + 4, st[set][1]);
    }
  }

  // The colour array appears once any channel differs from 255. A new array is first filled with
  // 255 so the earlier vertices stay white; then the new entry is written.
  if (colorarray || r != 255 || g != 255 || b != 255 || a != 255) {
    if (colorarray) {
      colorarray->Unlock();
      colorarray->data.Resize(At(n + 1, 4));
    } else {
      colorarray = surface_arrays::Make(surface_arrays::kColor);
      colorarray->data.Resize(At(n + 1, 4));
      colorarray->data.FillBytes(255);
    }
    const int rgba[4] = {r, g, b, a};
    // Each channel keeps only its low 8 bits, so 256 is stored as 0 and -1 as 255.
    for (int k = 0; k < 4; ++k) colorarray->data.PokeByte(At(n, 4) + k, static_cast<std::uint8_t>(rgba[k] & 0xFF));
  }

  // Arrays that only other writers create get a zero entry, so that every
  // array keeps one entry per vertex.
  for (Ref<TVertexArray>* extra : {&tangentarray, &binormalarray, &boneindicearray, &boneweightarray}) {
    Ref<TVertexArray>& arr = *extra;
    if (!arr) continue;
    // The entry size comes from the array itself, because these arrays can differ in layout.
    const int bytes = surface_arrays::BytesPerVertex(*arr);
    arr->data.Resize(At(n + 1, bytes));
    arr->Unlock();
    for (int k = 0; k < bytes; ++k) arr->data.PokeByte(At(n, bytes) + k, 0);
  }

  // z is 0 for 2-coordinate positions, matching what GetVertexPosition returns.
  const TVec3 p{x, y, vertexarray->coordinates > 2 ? z : 0.0f};
  // On the first vertex the box collapses to that point, with zero extents and zero radius.
  if (n + 1 == 1) {
    aabb.x0 = aabb.x1 = aabb.cx = p.x;
    aabb.y0 = aabb.y1 = aabb.cy = p.y;
    aabb.z0 = aabb.z1 = aabb.cz = p.z;
    aabb.w = aabb.h = aabb.d = aabb.radius = 0;
  } else if (!aabb.IntersectsPoint(p, 0)) {
    GrowBox(p);
    aabb.Update();
  }
  return CountVertices() - 1;
}

int TSurface::AddVertex(const float* position, const float* normal, const float* texcoords0,
                        const float* texcoords1) {
  // RuntimeError raises an engine error here, so a null position never reaches the reads below.
  if (!position) RuntimeError("AddVertex needs a position");
  const float* n = normal;
  const float* a = texcoords0;
  const float* b = texcoords1;
  // A null normal or null texture coordinates become zeros, and the colour is white, so a call
  // with nulls adds no attribute arrays.
  return AddVertex2(position[0], position[1], position[2], n ? n[0] : 0, n ? n[1] : 0, n ? n[2] : 0, a ? a[0] : 0,
                    a ? a[1] : 0, b ? b[0] : 0, b ? b[1] : 0, 255, 255, 255, 255);
}

int TSurface::lua_AddVertex(const TVec3* position, const TVec3* normal, const TVec2* texcoords0,
                            const TVec2* texcoords1) {
  // A null position from a script becomes the origin instead of an error.
  const TVec3 p = position ? *position : TVec3{};
  const TVec3 n = normal ? *normal : TVec3{};
  const TVec2 a = texcoords0 ? *texcoords0 : TVec2{};
  const TVec2 b = texcoords1 ? *texcoords1 : TVec2{};
  return AddVertex2(p.x, p.y, p.z, n.x, n.y, n.z, a.x, a.y, b.x, b.y, 255, 255, 255, 255);
}

int TSurface::FindVertex(float x, float y, float z, float nx, float ny, float nz, float s0, float t0, float s1,
                         float t1, int r, int g, int b, int a) {
  // A linear scan over every vertex, so building a mesh with repeated FindVertex calls costs time
  // quadratic in the vertex count.
  const int count = CountVertices();
  for (int v = 0; v < count; ++v) {
    // Exact float equality: 0 and -0 match, and a NaN value never matches, so a NaN vertex is
    // always added again.
    if (VertexX(v) != x || VertexY(v) != y || VertexZ(v) != z) continue;
    if (VertexNX(v) != nx || VertexNY(v) != ny || VertexNZ(v) != nz) continue;
    if (VertexU(v, 0) != s0 || VertexV(v, 0) != t0 || VertexU(v, 1) != s1 || VertexV(v, 1) != t1) continue;
    if (VertexRed(v) != r || VertexGreen(v) != g || VertexBlue(v) != b || VertexAlpha(v) != a) continue;
    return v;
  }
  // The vertex is added with set 1 at zero and white colour; the setters then create those arrays
  // only when the given values differ from the defaults.
  const int v = AddVertex2(x, y, z, nx, ny, nz, s0, t0, 0, 0, 255, 255, 255, 255);
  VertexTexCoords(v, s1, t1, 1);
  VertexColor(v, r, g, b, a);
  return v;
}

void TSurface::CheckIndexFits(int vertex) const {
  // Without an index array the width is taken as 16 bits, the type AddIndexUnchecked creates. The
  // limits are 255, 65535 or int max; for example, vertex 70000 is refused on a 16-bit surface.
  const int size = indicearray ? IndiceSize() : 2;
  const long long limit = size == 1 ? 0xFF : size == 2 ? 0xFFFF : 0x7FFFFFFF;
  if (vertex < 0 || vertex > limit)
    RuntimeError("Vertex " + std::to_string(vertex) + " cannot be addressed by the surface's " +
                 std::to_string(8 * size) + "-bit indices (at most " + std::to_string(limit) + ")");
}

int TSurface::AddIndice(int vertex) {
  CheckIndexFits(vertex);
  return AddIndexUnchecked(vertex);
}

int TSurface::AddIndexUnchecked(int vertex) {
  updateCollisionNeeded = 1;
  // The first index creates a 16-bit array in the surface's Mode.
  if (!indicearray) indicearray = TElementArray::Create(Mode, TElementArray::kUnsignedShort);
  indicearray->Unlock();
  const int size = IndiceSize();
  // An unknown index type is refused before the block grows, so nothing is half-appended.
  if (!size) RuntimeError("The surface's index array has an unknown index type");
  // The index is appended at the current end of the block, written at the index array's width.
  const std::size_t at = indicearray->data.Size();
  indicearray->data.Resize(at + static_cast<std::size_t>(size));
  switch (size) {
    case 1: indicearray->data.PokeByte(at, static_cast<std::uint8_t>(vertex)); break;
    case 2: indicearray->data.PokeShort(at, static_cast<std::uint16_t>(vertex)); break;
    default: indicearray->data.PokeInt(at, vertex); break;
  }
  // The position of the index just written.
  return CountIndices() - 1;
}

int TSurface::AddTriangle(int a, int b, int c) {
  // All three are checked before any is written, so a refused triangle
  // leaves no stray index behind.
  for (int v : {a, b, c}) CheckIndexFits(v);
  AddIndexUnchecked(a);
  AddIndexUnchecked(b);
  AddIndexUnchecked(c);
  // The new triangle's number; after single indices from AddIndice this counts whole triangles
  // only.
  return CountTriangles() - 1;
}

// ---- Vertex access: floats ----

int TSurface::VertexPosition(int vertex, float x, float y, float z) {
  // The box is not touched here; SetVertexPosition is the variant that grows it.
  CheckVertex(vertex);
  updateCollisionNeeded = 1;
  vertexarray->Unlock();
  WritePosition(vertex, x, y, z);
  return 0;
}

int TSurface::VertexNormal(int vertex, float x, float y, float z) {
  return SetDirection(normalarray, surface_arrays::kNormal, vertex, {x, y, z});
}

int TSurface::SetDirection(Ref<TVertexArray>& array, int kind, int vertex, const TVec3& v) {
  CheckVertex(vertex);
  if (!array) {
    // A zero vector into an absent array is skipped, because absent entries already read as zero.
    if (v.x == 0 && v.y == 0 && v.z == 0) return 0;
    array = surface_arrays::Make(kind);
    // A new array is sized for every vertex, not just this one, so it keeps one entry per vertex.
    array->data.Resize(At(CountVertices(), 12));
  }
  array->Unlock();
  surface_arrays::PokeVec3(array->data, At(vertex, 12), v);
  return 0;
}

TVec3 TSurface::GetDirection(const Ref<TVertexArray>& array, int vertex) const {
  CheckVertex(vertex);
  // An absent array reads as (0, 0, 0) for every vertex.
  if (!array) return {};
  return surface_arrays::PeekVec3(array->data, At(vertex, 12));
}

int TSurface::VertexTexCoords(int vertex, float u, float v, int set) {
  CheckVertex(vertex);
  Ref<TVertexArray>& tc = TexCoordArray(set);
  if (!tc) {
    // A (0, 0) pair into an absent set is skipped, because that is already what the set reads as.
    if (u == 0 && v == 0) return 0;
    tc = surface_arrays::Make(set == 0 ? surface_arrays::kTexCoords0 : surface_arrays::kTexCoords1);
    tc->data.Resize(At(CountVertices(), 8));
  }
  tc->Unlock();
  tc->data.PokeFloat(At(vertex, 8), u);
  tc->data.PokeFloat(At(vertex, 8) + 4, v);
  return 0;
}

int TSurface::VertexColor(int vertex, int r, int g, int b, int a) {
  CheckVertex(vertex);
  if (!colorarray) {
    // Pure white into an absent colour array is skipped; otherwise the new array starts all white
    // so the other vertices keep their colour.
    if (r == 255 && g == 255 && b == 255 && a == 255) return 0;
    colorarray = surface_arrays::Make(surface_arrays::kColor);
    colorarray->data.Resize(At(CountVertices(), 4));
    colorarray->data.FillBytes(255);
  }
  colorarray->Unlock();
  const int rgba[4] = {r, g, b, a};
  for (int k = 0; k < 4; ++k) colorarray->data.PokeByte(At(vertex, 4) + k, static_cast<std::uint8_t>(rgba[k] & 0xFF));
  return 0;
}

float TSurface::VertexX(int vertex) const { return GetVertexPosition(vertex).x; }
float TSurface::VertexY(int vertex) const { return GetVertexPosition(vertex).y; }
float TSurface::VertexZ(int vertex) const { return GetVertexPosition(vertex).z; }
float TSurface::VertexNX(int vertex) const { return GetVertexNormal(vertex).x; }
float TSurface::VertexNY(int vertex) const { return GetVertexNormal(vertex).y; }
float TSurface::VertexNZ(int vertex) const { return GetVertexNormal(vertex).z; }
float TSurface::VertexU(int vertex, int set) const { return GetVertexTexCoords(vertex, set).x; }
float TSurface::VertexV(int vertex, int set) const { return GetVertexTexCoords(vertex, set).y; }

int TSurface::VertexRed(int vertex) const {
  CheckVertex(vertex);
  // Without a colour array every channel reads 255.
  return colorarray ? colorarray->data.PeekByte(At(vertex, 4)) : 255;
}
int TSurface::VertexGreen(int vertex) const {
  CheckVertex(vertex);
  return colorarray ? colorarray->data.PeekByte(At(vertex, 4) + 1) : 255;
}
int TSurface::VertexBlue(int vertex) const {
  CheckVertex(vertex);
  return colorarray ? colorarray->data.PeekByte(At(vertex, 4) + 2) : 255;
}
int TSurface::VertexAlpha(int vertex) const {
  CheckVertex(vertex);
  return colorarray ? colorarray->data.PeekByte(At(vertex, 4) + 3) : 255;
}

// ---- Vertex access: vectors ----

TVec3 TSurface::GetVertexPosition(int vertex) const {
  CheckVertex(vertex);
  const ByteBlock& d = vertexarray->data;
  const std::size_t at = At(vertex, PositionStride());
  // A 2-coordinate position reads z as 0.
  return {d.PeekFloat(at), d.PeekFloat(at + 4), vertexarray->coordinates > 2 ? d.PeekFloat(at + 8) : 0.0f};
}

TVec3 TSurface::GetVertexNormal(int vertex) const { return GetDirection(normalarray, vertex); }
TVec3 TSurface::GetVertexBinormal(int vertex) const { return GetDirection(binormalarray, vertex); }
TVec3 TSurface::GetVertexTangent(int vertex) const { return GetDirection(tangentarray, vertex); }

TVec2 TSurface::GetVertexTexCoords(int vertex, int set) const {
  CheckVertex(vertex);
  const Ref<TVertexArray>& tc = TexCoordArray(set);
  if (!tc) return {};
  return {tc->data.PeekFloat(At(vertex, 8)), tc->data.PeekFloat(At(vertex, 8) + 4)};
}

TVec4 TSurface::GetVertexColor(int vertex) const {
  CheckVertex(vertex);
  // Channels are scaled to 0..1; a stored 128 gives about 0.502.
  if (!colorarray) return {1, 1, 1, 1};
  const std::size_t at = At(vertex, 4);
  const ByteBlock& d = colorarray->data;
  return {d.PeekByte(at) / 255.0f, d.PeekByte(at + 1) / 255.0f, d.PeekByte(at + 2) / 255.0f,
          d.PeekByte(at + 3) / 255.0f};
}

int TSurface::SetVertexPosition(int vertex, const TVec3& position) {
  VertexPosition(vertex, position.x, position.y, position.z);
  // The box only grows, so moving a vertex inward leaves it at its old size until UpdateAABB is
  // called.
  GrowBox(position);
  aabb.Update();
  return 0;
}

int TSurface::SetVertexNormal(int vertex, const TVec3& normal) {
  return SetDirection(normalarray, surface_arrays::kNormal, vertex, normal);
}
int TSurface::SetVertexBinormal(int vertex, const TVec3& binormal) {
  return SetDirection(binormalarray, surface_arrays::kBinormal, vertex, binormal);
}
int TSurface::SetVertexTangent(int vertex, const TVec3& tangent) {
  return SetDirection(tangentarray, surface_arrays::kTangent, vertex, tangent);
}
int TSurface::SetVertexTexCoords(int vertex, const TVec2& coordinates, int set) {
  return VertexTexCoords(vertex, coordinates.x, coordinates.y, set);
}
int TSurface::SetVertexColor(int vertex, int r, int g, int b, int a) { return VertexColor(vertex, r, g, b, a); }

// ---- Material, box, state ----

int TSurface::Paint(TMaterial* m) {
  material = Ref<TMaterial>(m);
  // The name is recorded only while none is set. A null material clears the material but keeps the
  // name.
  if (m && preferredMaterialName.empty()) preferredMaterialName = m->GetName();
  return 0;
}

int TSurface::UpdateAABB() {
  // Without positions the box is reset.
  if (!vertexarray) {
    aabb.Reset();
    return 0;
  }
  const int n = CountVertices();
  // With 3 coordinates the block already is a packed x, y, z cloud and is passed as it is. Other
  // counts are copied into a packed buffer first: z is 0 for 2D positions, and a fourth coordinate
  // is dropped.
  if (vertexarray->coordinates == 3) {
    aabb = TAABB::FromCloud(n, reinterpret_cast<const float*>(vertexarray->data.Data()));
  } else {
    std::vector<float> points(static_cast<std::size_t>(n) * 3);
    for (int v = 0; v < n; ++v) {
      const TVec3 p = GetVertexPosition(v);
      points[3 * v] = p.x, points[3 * v + 1] = p.y, points[3 * v + 2] = p.z;
    }
    aabb = TAABB::FromCloud(n, points.data());
  }
  return 0;
}

int TSurface::Update(int flag) {
  // Lock comes last so that the upload includes the tangents and binormals just computed.
  UpdateAABB();
  UpdateCollision();
  if (flag != 0) UpdateTangentsAndBinormals();
  Lock();
  return 0;
}

int TSurface::Clear() {
  // Unlocking first releases each array's GL buffer while the arrays are still held.
  Unlock();
  indicearray.reset();
  vertexarray.reset();
  normalarray.reset();
  for (auto& tc : texcoordarray) tc.reset();
  colorarray.reset();
  tangentarray.reset();
  binormalarray.reset();
  boneindicearray.reset();
  boneweightarray.reset();
  aabb = TAABB{};
  ReleaseCollision();
  return 0;
}

int TSurface::Check() const {
  // Only the indices of whole triangles are checked; a trailing partial triangle is ignored.
  const int n = CountVertices();
  const int indices = 3 * CountTriangles();
  for (int k = 0; k < indices; ++k) {
    const int v = IndiceVertex(k);
    // Any index outside the vertices fails the whole check.
    if (v < 0 || v >= n) return 0;
  }
  auto sized = [n](const Ref<TVertexArray>& a, int bytes) {
    // An absent array passes; a present one must hold exactly one entry per vertex. The position
    // array is not tested, because it defines n.
    return !a || a->data.Size() == At(n, bytes);
  };
  return sized(normalarray, 12) && sized(tangentarray, 12) && sized(binormalarray, 12) &&
                 sized(texcoordarray[0], 8) && sized(texcoordarray[1], 8) && sized(colorarray, 4) &&
                 sized(boneindicearray, 4) && sized(boneweightarray, 4)
             ? 1
             : 0;
}

int TSurface::Lock() {
  // Uploads every array that exists, the index array first; absent arrays are skipped.
  if (indicearray) indicearray->Lock();
  for (const Ref<TVertexArray>* a : {&vertexarray, &normalarray, &texcoordarray[0], &texcoordarray[1], &colorarray,
                                     &tangentarray, &binormalarray, &boneindicearray, &boneweightarray})
    engine::Lock(*a);
  return 0;
}

int TSurface::Unlock() {
  // Releases the graphics buffer of every array that exists, so the next write goes to memory.
  for (const Ref<TVertexArray>* a :
       {&vertexarray, &normalarray, &texcoordarray[0], &texcoordarray[1], &colorarray, &tangentarray, &binormalarray})
    engine::Unlock(*a);
  if (indicearray) indicearray->Unlock();
  engine::Unlock(boneindicearray);
  engine::Unlock(boneweightarray);
  return 0;
}

}  // namespace engine
