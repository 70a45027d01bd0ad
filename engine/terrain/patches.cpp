/*
 * Builds the five patch meshes of a 64-tile sector in code and serves them twice: as embedded byte
 * files and, once a terrain asks, as locked shared surfaces read back from those files.
 * PatchBuilder merges points by grid position, giving each distinct point the next index and
 * orienting every triangle upward; FullGrid and CoarseGrid feed it the triangles of one level, and
 * BuildPatch pads the positions to the level's fixed vertex count. RegisterPatchFiles must run
 * before MakePatchSurfaces, which reads the files by name and checks their sizes and indices.
 */
#include "engine/terrain/patches.h"

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "engine/core/embedded.h"
#include "engine/core/error.h"
#include "engine/core/stream.h"
#include "engine/surface/surface.h"

namespace engine::terrain {

namespace {

// The vertex counts of the files; levels 2 to 4 repeat positions to fill
// them (the distinct points come first, then copies in the same order).
constexpr std::array<int, kPatchLevels> kVertexCounts = {4225, 1536, 2298, 588, 272};

class PatchBuilder {
 public:
  PatchMesh mesh;

  int Point(int x, int z) {
    // The map keeps first-use order: a point's index is the number of distinct points seen before
    // it, so FullGrid's row-major pass gives (x, z) the index z * 65 + x.
    auto [it, added] = points_.try_emplace({x, z}, static_cast<int>(points_.size()));
    if (added) {
      mesh.positions.push_back(static_cast<float>(x));
      mesh.positions.push_back(0.0f);
      mesh.positions.push_back(static_cast<float>(z));
    }
    return it->second;
  }

  // One triangle, wound so that (b - a) x (c - a) points up.
  void Triangle(std::pair<int, int> a, std::pair<int, int> b, std::pair<int, int> c) {
    // The y component of (b - a) x (c - a); for a = (0,0), b = (1,1), c = (1,0) it is 1 * 1 - 1 *
    // 0 = 1, so the order stays. A zero result, from a flat triangle, is kept as given.
    const long long cross = static_cast<long long>(c.first - a.first) * (b.second - a.second) -
                            static_cast<long long>(b.first - a.first) * (c.second - a.second);
    if (cross < 0) std::swap(b, c);
    for (const auto& p : {a, b, c}) mesh.indices.push_back(static_cast<std::uint16_t>(Point(p.first, p.second)));
  }

  // Repeats the distinct positions until the array holds `count` vertices.
  void PadTo(int count) {
    const std::size_t distinct = mesh.positions.size();
    // i walks the distinct points three floats at a time and wraps to the first, so the copies
    // repeat in order; a count at or below the distinct points adds nothing.
    for (std::size_t i = 0; mesh.positions.size() < static_cast<std::size_t>(count) * 3; i = (i + 3) % distinct) {
      const float copy[3] = {mesh.positions[i], mesh.positions[i + 1], mesh.positions[i + 2]};
      mesh.positions.insert(mesh.positions.end(), copy, copy + 3);
    }
  }

 private:
  std::map<std::pair<int, int>, int> points_;
};

using P = std::pair<int, int>;

void FullGrid(PatchBuilder& b) {
  for (int z = 0; z <= kSectorTiles; ++z)
    for (int x = 0; x <= kSectorTiles; ++x) b.Point(x, z);
  for (int z = 0; z < kSectorTiles; ++z)
    for (int x = 0; x < kSectorTiles; ++x) {
      b.Triangle(P{x, z}, P{x + 1, z + 1}, P{x + 1, z});
      b.Triangle(P{x, z}, P{x, z + 1}, P{x + 1, z + 1});
    }
}

// Inner points at the centres of an s-wide grid's cells, then the strip to
// the unit-spaced border: every border edge is fanned to the inner point of
// its column (or row), and each pair of neighbouring inner points along a
// side is closed by the border point midway between them.
void CoarseGrid(PatchBuilder& b, int s) {
  // For s = 2: n = 32 inner points per side at 1, 3, ... 63, plus 256 border points, so 1,280
  // distinct vertices, which BuildPatch pads to 1,536.
  const int n = kSectorTiles / s;
  auto inner = [&](int i, int j) { return P{s / 2 + i * s, s / 2 + j * s}; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) b.Point(inner(i, j).first, inner(i, j).second);
  for (int k = 0; k <= kSectorTiles; ++k) {
    b.Point(k, 0);
    b.Point(k, kSectorTiles);
    b.Point(0, k);
    b.Point(kSectorTiles, k);
  }
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      b.Triangle(inner(i, j), inner(i + 1, j + 1), inner(i + 1, j));
      b.Triangle(inner(i, j), inner(i, j + 1), inner(i + 1, j + 1));
    }
  const int last = n - 1, edge = kSectorTiles;
  for (int k = 0; k < kSectorTiles; ++k) {
    // Border edge k is fanned to inner column k / s: for s = 2 the edge (5,0)-(6,0) meets the
    // inner point (5,1).
    const int c = k / s;
    b.Triangle(P{k, 0}, P{k + 1, 0}, inner(c, 0));
    b.Triangle(P{k, edge}, P{k + 1, edge}, inner(c, last));
    b.Triangle(P{0, k}, P{0, k + 1}, inner(0, c));
    b.Triangle(P{edge, k}, P{edge, k + 1}, inner(last, c));
  }
  for (int c = 0; c + 1 < n; ++c) {
    // Neighbouring inner points c and c + 1 straddle grid line (c + 1) * s; for s = 2 and c = 0,
    // (1,1) and (3,1) are closed with the border point (2,0).
    const int mid = (c + 1) * s;
    b.Triangle(inner(c, 0), inner(c + 1, 0), P{mid, 0});
    b.Triangle(inner(c, last), inner(c + 1, last), P{mid, edge});
    b.Triangle(inner(0, c), inner(0, c + 1), P{0, mid});
    b.Triangle(inner(last, c), inner(last, c + 1), P{edge, mid});
  }
}

std::string FileName(int n, const char* kind) { return "patch" + std::to_string(n) + "." + kind; }

}  // namespace

PatchMesh BuildPatch(int n) {
  // Level numbers outside 1 to kPatchLevels are reported as an engine error.
  if (n < 1 || n > kPatchLevels) RuntimeError("Invalid terrain patch level " + std::to_string(n) + ".");
  PatchBuilder b;
  if (n == 1)
    FullGrid(b);
  else
    CoarseGrid(b, 1 << (n - 1));
  b.PadTo(kVertexCounts[static_cast<std::size_t>(n - 1)]);
  return std::move(b.mesh);
}

void RegisterPatchFiles() {
  // Built once and kept for the life of the library, like every embedded file.
  static const auto* patches = [] {
    auto* all = new std::array<PatchMesh, kPatchLevels>;
    for (int n = 1; n <= kPatchLevels; ++n) (*all)[static_cast<std::size_t>(n - 1)] = BuildPatch(n);
    return all;
  }();
  for (int n = 1; n <= kPatchLevels; ++n) {
    const PatchMesh& m = (*patches)[static_cast<std::size_t>(n - 1)];
    embedded::Register(FileName(n, "vertexarray"), m.positions.data(), m.positions.size() * sizeof(float));
    embedded::Register(FileName(n, "indicearray"), m.indices.data(), m.indices.size() * sizeof(std::uint16_t));
  }
}

std::vector<Ref<TSurface>>& TerrainPatches() {
  static auto* patches = new std::vector<Ref<TSurface>>;
  return *patches;
}

namespace {

// The whole of an embedded file as a raw byte bank.
std::vector<std::uint8_t> ReadBank(const std::string& name, std::size_t unit) {
  Ref<Stream> in = streams::OpenRead("incbin::" + name);
  if (!in) RuntimeError("Embedded file \"incbin::" + name + "\" not found.");
  const std::int64_t size = in->Size();
  // A file must hold whole units and at least one: for indices a unit is one triangle of 6 bytes,
  // so patch 5's 858 indices fill 1,716 bytes, 286 units.
  if (size <= 0 || size % static_cast<std::int64_t>(unit) != 0)
    RuntimeError("Embedded file \"incbin::" + name + "\" has a wrong size.");
  std::vector<std::uint8_t> bytes = in->ReadAll();
  in->Close();
  if (bytes.size() != static_cast<std::size_t>(size)) RuntimeError("Embedded file \"incbin::" + name + "\" is short.");
  return bytes;
}

}  // namespace

void MakePatchSurfaces() {
  std::vector<Ref<TSurface>>& patches = TerrainPatches();
  // Only a call that finds the list empty or headed by null builds; later calls return at once.
  if (!patches.empty() && patches[0]) return;
  std::vector<Ref<TSurface>> made;
  for (int n = 1; n <= kPatchLevels; ++n) {
    const std::vector<std::uint8_t> vertices = ReadBank(FileName(n, "vertexarray"), 3 * sizeof(float));
    const std::vector<std::uint8_t> indices = ReadBank(FileName(n, "indicearray"), 3 * sizeof(std::uint16_t));
    const std::size_t vertexCount = vertices.size() / (3 * sizeof(float));
    // Each pair of bytes is one index, and every index must name a vertex of this patch, e.g. be
    // below 272 for patch 5.
    for (std::size_t i = 0; i < indices.size(); i += 2) {
      std::uint16_t v;
      std::memcpy(&v, indices.data() + i, sizeof v);
      if (v >= vertexCount) RuntimeError("Embedded file \"incbin::" + FileName(n, "indicearray") + "\" is corrupt.");
    }
    Ref<TSurface> s = New<TSurface>();
    s->vertexarray = TVertexArray::Create(TVertexArray::kVertexArray, TVertexArray::kFloat, 3, 0, 0);
    s->vertexarray->data.Resize(vertices.size());
    std::memcpy(s->vertexarray->data.Data(), vertices.data(), vertices.size());
    s->indicearray = TElementArray::Create(TElementArray::kTriangles, TElementArray::kUnsignedShort);
    s->indicearray->data.Resize(indices.size());
    std::memcpy(s->indicearray->data.Data(), indices.data(), indices.size());
    s->UpdateAABB();
    s->Lock();
    made.push_back(std::move(s));
  }
  // The shared list is only replaced once all five surfaces are made.
  patches = std::move(made);
}

}  // namespace engine::terrain
