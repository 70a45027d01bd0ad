// The five patch meshes: the counts and byte sizes of their embedded files,
// triangles that face up and cover the sector's square exactly once, and a
// border that holds every unit-spaced point, so that neighbouring sectors at
// any two levels share their edge without cracks.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/core/embedded.h"
#include "engine/surface/surface.h"
#include "engine/terrain/patches.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

struct PatchCase {
  int n;
  int vertices;
  int indices;
  int distinct;  // distinct positions
  int spacing;   // of the inner grid
};

void PrintTo(const PatchCase& c, std::ostream* os) { *os << "patch" << c.n; }

const PatchCase kPatches[] = {
    {1, 4225, 24576, 4225, 1}, {2, 1536, 6906, 1280, 2}, {3, 2298, 2298, 512, 4},
    {4, 588, 1146, 320, 8},    {5, 272, 858, 272, 16},
};

using Point = std::pair<int, int>;

Point PointAt(const terrain::PatchMesh& m, int index) {
  const float* p = &m.positions[static_cast<std::size_t>(index) * 3];
  return {static_cast<int>(p[0]), static_cast<int>(p[2])};
}

bool OnBorder(const Point& a, const Point& b) {
  for (int side : {0, 64}) {
    if (a.first == side && b.first == side) return true;
    if (a.second == side && b.second == side) return true;
  }
  return false;
}

class Patches : public testing::TestWithParam<PatchCase> {};

TEST_P(Patches, EmbeddedFilesHaveTheirCountsAndByteSizes) {
  const PatchCase& c = GetParam();
  bool found = false;
  const auto vertices = embedded::Find("patch" + std::to_string(c.n) + ".vertexarray", &found);
  ASSERT_TRUE(found);
  const auto indices = embedded::Find("patch" + std::to_string(c.n) + ".indicearray", &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(vertices.size(), static_cast<std::size_t>(c.vertices) * 12);
  EXPECT_EQ(indices.size(), static_cast<std::size_t>(c.indices) * 2);
  // The files hold exactly what the builder makes.
  const terrain::PatchMesh m = terrain::BuildPatch(c.n);
  ASSERT_EQ(m.positions.size() * sizeof(float), vertices.size());
  EXPECT_EQ(std::memcmp(m.positions.data(), vertices.data(), vertices.size()), 0);
  ASSERT_EQ(m.indices.size() * 2, indices.size());
  EXPECT_EQ(std::memcmp(m.indices.data(), indices.data(), indices.size()), 0);
}

TEST_P(Patches, PointsAreTheBorderAtUnitSpacingAndTheInnerGrid) {
  const PatchCase& c = GetParam();
  const terrain::PatchMesh m = terrain::BuildPatch(c.n);
  std::set<Point> points;
  for (std::size_t v = 0; v * 3 < m.positions.size(); ++v) {
    EXPECT_EQ(m.positions[v * 3 + 1], 0.0f);
    points.insert(PointAt(m, static_cast<int>(v)));
  }
  EXPECT_EQ(static_cast<int>(points.size()), c.distinct);
  std::set<Point> expected;
  for (int k = 0; k <= 64; ++k)
    for (const Point& p : {Point{k, 0}, Point{k, 64}, Point{0, k}, Point{64, k}}) expected.insert(p);
  EXPECT_EQ(expected.size(), 256u);
  if (c.spacing == 1) {
    for (int x = 1; x < 64; ++x)
      for (int z = 1; z < 64; ++z) expected.insert({x, z});
  } else {
    for (int x = c.spacing / 2; x < 64; x += c.spacing)
      for (int z = c.spacing / 2; z < 64; z += c.spacing) expected.insert({x, z});
  }
  EXPECT_EQ(points, expected);
}

TEST_P(Patches, TrianglesFaceUpAndCoverTheSquareOnceWithoutCracks) {
  const PatchCase& c = GetParam();
  const terrain::PatchMesh m = terrain::BuildPatch(c.n);
  ASSERT_EQ(m.indices.size() % 3, 0u);
  const int vertexCount = static_cast<int>(m.positions.size() / 3);
  // Twice the area of each triangle, as seen from above.
  long long area2 = 0;
  std::map<std::pair<Point, Point>, int> directed;
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    for (int k = 0; k < 3; ++k) ASSERT_LT(m.indices[i + k], vertexCount);
    const Point a = PointAt(m, m.indices[i]), b = PointAt(m, m.indices[i + 1]), cc = PointAt(m, m.indices[i + 2]);
    // (b - a) x (c - a) has y = (b.z - a.z)(c.x - a.x) - (b.x - a.x)(c.z - a.z).
    const long long up = static_cast<long long>(b.second - a.second) * (cc.first - a.first) -
                         static_cast<long long>(b.first - a.first) * (cc.second - a.second);
    EXPECT_GT(up, 0) << "triangle " << i / 3 << " does not face +y";
    area2 += up;
    for (const auto& e : {std::pair{a, b}, std::pair{b, cc}, std::pair{cc, a}}) ++directed[e];
  }
  EXPECT_EQ(area2, 2 * 64 * 64) << "the triangles' area is the square's";
  // A proper tiling: each inner edge is used once in each direction, each
  // border edge once, and the border is cut at every unit.
  int borderEdges = 0;
  for (const auto& [edge, count] : directed) {
    EXPECT_EQ(count, 1) << "an edge used twice in one direction";
    const bool reverse = directed.contains({edge.second, edge.first});
    if (OnBorder(edge.first, edge.second)) {
      EXPECT_FALSE(reverse);
      EXPECT_EQ(std::abs(edge.first.first - edge.second.first) + std::abs(edge.first.second - edge.second.second), 1)
          << "a border edge longer than one tile";
      ++borderEdges;
    } else {
      EXPECT_TRUE(reverse) << "an inner edge with one side only: a crack";
    }
  }
  EXPECT_EQ(borderEdges, 256);
}

INSTANTIATE_TEST_SUITE_P(Terrain, Patches, testing::ValuesIn(kPatches),
                         [](const testing::TestParamInfo<PatchCase>& info) {
                           return "patch" + std::to_string(info.param.n);
                         });

// The first terrain turns the files into the shared surfaces, level L from
// the files of patch L + 1.
TEST_F(TerrainTest, TheFirstTerrainMakesTheFiveSharedPatchSurfaces) {
  Ref<TTerrain> t = Make(64);
  ASSERT_TRUE(t);
  const std::vector<Ref<TSurface>>& patches = terrain::TerrainPatches();
  ASSERT_EQ(patches.size(), 5u);
  for (std::size_t level = 0; level < 5; ++level) {
    ASSERT_TRUE(patches[level]);
    EXPECT_EQ(patches[level]->CountVertices(), kPatches[level].vertices);
    EXPECT_EQ(patches[level]->CountIndices(), kPatches[level].indices);
    EXPECT_EQ(patches[level]->Check(), 1);
    EXPECT_EQ(patches[level]->aabb.x1, 64);
    EXPECT_EQ(patches[level]->aabb.z1, 64);
  }
  const TSurface* first = patches[0].get();
  Ref<TTerrain> second = Make(64);
  EXPECT_EQ(terrain::TerrainPatches()[0].get(), first) << "built once";
}

}  // namespace
}  // namespace terrain_test
