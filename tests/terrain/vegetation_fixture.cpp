/*
 * Gives each vegetation test a temporary folder of model files and the helpers that fill it. SetUp
 * creates the folder after the terrain setup succeeds, and TearDown removes it after resetting the
 * global vegetation modes and collecting objects. Path makes paths inside that folder and creates
 * their parent folders. WriteBoxModel writes one GMF box file per level. TreeWithModel loads such
 * a model into layer 0 of a fresh standalone quadtree.
 */
#include "vegetation_fixture.h"

#include <stdlib.h>

#include <filesystem>

#include "engine/core/object.h"
#include "tools/gmf/gmf_writer.h"

namespace terrain_test {

void VegetationTest::SetUp() {
  TerrainTest::SetUp();
  if (HasFatalFailure()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "vegetationtest-XXXXXX").string();
  // mkdtemp replaces the XXXXXX inside pattern's own buffer, so pattern names the created folder
  // afterwards; a null result fails the setup.
  ASSERT_TRUE(::mkdtemp(pattern.data()));
  dir_ = pattern;
}

void VegetationTest::TearDown() {
  // Both modes are global, so they are reset here to keep one test's settings out of the next.
  SetVegetationShadowMode(0);
  SetVegetationBulkInsert(0);
  TerrainTest::TearDown();
  Collector::Collect();
  std::error_code ec;
  // dir_ stays empty if SetUp stopped before creating the folder; remove_all reports failure
  // through ec instead of throwing.
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::string VegetationTest::Path(const std::string& rel) const {
  const std::filesystem::path p = std::filesystem::path(dir_) / rel;
  std::filesystem::create_directories(p.parent_path());
  return p.string();
}

std::string VegetationTest::WriteBoxModel(const std::string& rel, int levels, float side) const {
  const float h = side / 2;
  const std::string first = Path(rel);
  // Assumes rel ends in ".gmf": "crate.gmf" gives stem "crate", and level 1 is then written as
  // "cratelod1.gmf".
  const std::string stem = first.substr(0, first.size() - 4);  // without ".gmf"
  for (int level = 0; level < levels; ++level) {
    gmf::Node file = gmf::File();
    gmf::Node& mesh = file.Add(gmf::Mesh(gmf::Identity()));
    mesh.Add(gmf::Properties({{"name", "level" + std::to_string(level)}}));
    gmf::Node& surface = mesh.Add(gmf::Surface());
    // Four vertices per face, so that each face has its own normal.
    std::vector<float> p, n;
    std::vector<std::uint16_t> index;
    // Each face: its normal and two axes across it.
    const float faces[6][3][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& face : faces) {
      const float* f = face[0];
      const float* u = face[1];
      const float* v = face[2];
      const std::uint16_t base = static_cast<std::uint16_t>(p.size() / 3);
      for (int c = 0; c < 4; ++c) {
        const float su = c == 1 || c == 2 ? 1.0f : -1.0f, sv = c >= 2 ? 1.0f : -1.0f;
        for (int k = 0; k < 3; ++k) {
          // Corner = h times (normal ± u ± v), lifted by h in y so the box stands on the origin:
          // for side 2 (h 1), face +x corner 0 gives (1, 0, -1), and y spans 0 to 2.
          p.push_back(h * (f[k] + su * u[k] + sv * v[k]) + (k == 1 ? h : 0));
          n.push_back(f[k]);
        }
      }
      // Both windings: the box is hit and drawn from every side.
      for (std::uint16_t i : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2})
        index.push_back(static_cast<std::uint16_t>(base + i));
    }
    surface.Add(gmf::Positions(p));
    surface.Add(gmf::Normals(n));
    surface.Add(gmf::Indices16(index));
    const std::string path = level == 0 ? first : stem + "lod" + std::to_string(level) + ".gmf";
    EXPECT_TRUE(gmf::WriteFile(path, file)) << path;
  }
  return first;
}

Ref<TQuadTree> VegetationTest::TreeWithModel(float size, int levels, float side) {
  Ref<TQuadTree> tree = TQuadTree::Create(nullptr, size, 128);
  const std::string model = WriteBoxModel("box" + std::to_string(levels) + ".gmf", levels, side);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
  // void.
  EXPECT_EQ(tree->SetLayerModel(model, 0), 1);
  return tree;
}

TMat4 At(float x, float y, float z) {
  TMat4 m = TMat4::Identity();
  m.tx = x, m.ty = y, m.tz = z;
  return m;
}

Ref<OpenCamera> CameraAt(const TVec3& p) {
  Ref<OpenCamera> c = New<OpenCamera>();
  // The large range keeps distance culling from hiding anything; viewer is the point a light view
  // reports from CullPosition.
  c->range = 100000;
  c->SetPosition(p, 1);
  c->viewer = p;
  return c;
}

}  // namespace terrain_test
