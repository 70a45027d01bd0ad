// Damaged GMF files: a file cut short anywhere, or one whose sizes, counts
// or indices do not match what it holds, loads as nothing, says why, and
// leaves no entity behind.
#include "gmf_fixture.h"

#include <cstring>
#include <functional>
#include <iterator>

#include "engine/core/stream.h"
#include "engine/mesh/gmf_loader.h"
#include "engine/mesh/mesh_loading.h"
#include "engine/surface/surface.h"

namespace gmf_test {
namespace {

TEST_F(GMFTest, EveryTruncationFailsCleanly) {
  const std::vector<std::uint8_t> whole = gmf::Serialize(SampleFile());
  auto load = [this](std::size_t n, const std::vector<std::uint8_t>& bytes) {
    auto stream = New<MemoryStream>(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
    return LoadGMF(*stream, folder_);
  };
  for (std::size_t n = 0; n < whole.size(); ++n) {
    EXPECT_FALSE(load(n, whole)) << "cut at " << n;
    ASSERT_EQ(Entities(), 0) << "cut at " << n;
  }
  EXPECT_GE(LogCount("Unexpected end of stream."), static_cast<int>(whole.size()));
  EXPECT_TRUE(load(whole.size(), whole));
}

TEST_F(GMFTest, FileEndingAfterItsHeaderReportsEachMissingChild) {
  gmf::Node file = gmf::File();
  file.payload.clear();
  file.declaredSize = 4;
  file.declaredChildren = 2;
  EXPECT_FALSE(LoadMesh(Write("header.gmf", file), nullptr, kLoadMeshUnique));
  EXPECT_EQ(LogCount("Unexpected end of stream."), 2);
}

// The node at a path of child indices below the FILE node.
gmf::Node& At(gmf::Node& file, std::initializer_list<int> path) {
  gmf::Node* n = &file;
  for (int i : path) n = &*std::next(n->children.begin(), i);
  return *n;
}

// In the sample: the mesh is {0}, its surface {0, 2}, the surface's
// positions {0, 2, 0}, normals {0, 2, 1}, indices {0, 2, 9}, its
// properties {0, 2, 10}; the bone is {0, 3}, its keys {0, 3, 0}.
void SetInt(gmf::Node& n, std::size_t at, std::int32_t v) { std::memcpy(n.payload.data() + at, &v, 4); }

TEST_F(GMFTest, LyingFilesFailCleanly) {
  struct Case {
    const char* name;
    std::function<void(gmf::Node&)> damage;
    const char* message;  // part of the line that says why
  } cases[] = {
      {"payload past the end", [](gmf::Node& f) { At(f, {0}).declaredSize = 0x7fffffff; }, "Unexpected end of stream."},
      {"negative payload", [](gmf::Node& f) { At(f, {0, 2}).declaredSize = -4; }, "negative payload size"},
      {"children past the end", [](gmf::Node& f) { f.declaredChildren = 0x7fffffff; }, "Unexpected end of stream."},
      {"negative children", [](gmf::Node& f) { At(f, {0}).declaredChildren = -1; }, "negative child count"},
      {"vertex count", [](gmf::Node& f) { SetInt(At(f, {0, 2, 0}), 0, 1 << 30); }, "reach beyond its payload"},
      {"negative vertex count", [](gmf::Node& f) { SetInt(At(f, {0, 2, 0}), 0, -1); }, "negative vertex count"},
      {"element count", [](gmf::Node& f) { SetInt(At(f, {0, 2, 0}), 12, 0x40000000); }, "reach beyond"},
      {"index count", [](gmf::Node& f) { SetInt(At(f, {0, 2, 9}), 0, 7); }, "reach beyond its payload"},
      {"index type", [](gmf::Node& f) { SetInt(At(f, {0, 2, 9}), 8, 9); }, "index data type 9"},
      {"index past the vertices", [](gmf::Node& f) { At(f, {0, 2, 9}).payload[12] = 4; }, "addresses vertices"},
      {"short normals", [](gmf::Node& f) { At(f, {0, 2, 1}) = gmf::Normals({0, 0, 1}); }, "differ in length"},
      {"partial positions",
       [](gmf::Node& f) { At(f, {0, 2, 0}) = gmf::VertexArray(gmf::kPositions, gmf::kFloat, 1, 7, "0123456789abcdefghijklmnopqr", 28); },
       "whole entries"},
      {"property count", [](gmf::Node& f) { SetInt(At(f, {0, 2, 10}), 0, 1000); }, "announces 1000 properties"},
      {"frame count", [](gmf::Node& f) { SetInt(At(f, {0, 3, 0}), 0, 1 << 24); }, "reach beyond its payload"},
      {"bone index", [](gmf::Node& f) { SetInt(At(f, {0, 3}), 64, 256); }, "bone index 256"},
      {"negative bone index", [](gmf::Node& f) { SetInt(At(f, {0, 3}), 64, -1); }, "bone index -1"},
      {"short transform", [](gmf::Node& f) { At(f, {0}).payload.resize(40); }, "reach beyond its payload"},
      {"nested too deeply",
       [](gmf::Node& f) {
         gmf::Node* n = &At(f, {0});
         for (int i = 0; i < 1100; ++i) n = &n->Add(gmf::Node(99));
       },
       "nested too deeply"},
  };
  WriteText("paint.mat", "zsort=0\n");
  const int loading = LoadingWorldEntities();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gmf::Node file = SampleFile();
    c.damage(file);
    const int before = LogCount(c.message);
    EXPECT_FALSE(LoadMesh(Write("lying.gmf", file), nullptr, kLoadMeshUnique));
    EXPECT_GT(LogCount(c.message), before) << LogText();
    EXPECT_EQ(Entities(), 0);
    // The shared load fails the same way and keeps nothing in its world.
    EXPECT_FALSE(LoadMesh(Path("lying.gmf"), nullptr, 0));
    EXPECT_EQ(LoadingWorldEntities(), loading);
  }
}

// A parent with nothing of its own takes what its first child made, here
// a lone surface; arrays that come after that surface's node has ended
// (checked and built) are read and dropped, never swapped into it.
TEST_F(GMFTest, ArraysAfterTheirSurfaceEndedLeaveItAsBuilt) {
  gmf::Node file = gmf::File();
  gmf::Node& surface = file.Add(gmf::Surface());
  surface.Add(gmf::Positions({0, 0, 0, 1, 0, 0, 0, 1, 0}));
  surface.Add(gmf::Indices8({0, 1, 2}));
  file.Add(gmf::Positions({5, 5, 5}));
  file.Add(gmf::Indices8({0, 1, 7}));
  Ref<TMesh> m = LoadMesh(Write("late_arrays.gmf", file), nullptr, kLoadMeshUnique);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->CountSurfaces(), 1);
  const TSurface& s = *m->GetSurface(1);
  EXPECT_EQ(s.CountVertices(), 3);
  EXPECT_EQ(s.TriangleVertex(0, 2), 2);
  EXPECT_TRUE(s.Check());
}

}  // namespace
}  // namespace gmf_test
