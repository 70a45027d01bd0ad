/*
 * Builds the sample GMF tree and gives the fixture its world, temporary folder and file helpers.
 * SetUp opens a world and makes a folder whose name holds a blank; TearDown closes the world and
 * deletes the folder and the test's own log. Write serializes a node tree and passes the bytes to
 * WriteBytes, as WriteText does with text, and all three return the full path.
 */
#include "gmf_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/mesh/mesh_loading.h"
#include "engine/scene/world_commands.h"
#include "support/test_world.h"

namespace gmf_test {

// The Sample is copied to out only after the tree is built, so a null out just skips it; four
// vertices (12 position floats, 3 each) and two triangles (6 indices).
gmf::Node SampleFile(Sample* out) {
  Sample s;
  s.positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  s.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  s.uv0 = {0, 0, 1, 0, 1, 1, 0, 1};
  s.uv1 = {0.5f, 0, 1, 0.5f, 0.5f, 1, 0, 0.5f};
  s.tangents = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
  s.binormals = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
  // Four bytes per vertex, so 16 bytes for the four vertices.
  s.colors = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 8, 7, 6};
  s.boneIndices = {3, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0};
  // Each vertex's weights add up to 255, for example 128 + 127 for the second.
  s.boneWeights = {255, 0, 0, 0, 128, 127, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0};
  s.indices = {0, 1, 2, 0, 2, 3};
  // A quarter turn about y (unit quaternion (0, sin 45°, 0, cos 45°)).
  const float h = 0.70710678f;
  s.rootTransform = gmf::Transform(1, 2, 3, 0, h, 0, h);
  s.boneTransform = gmf::Translation(0, 1, 0);
  s.nodeTransform = gmf::Translation(0, 0, -2);
  s.rootKeys = {gmf::Transform(0, 0, 0, 0, 0, 0, 1), gmf::Transform(1, 0, 0, 0, h, 0, h),
                gmf::Transform(2, 0, 0, 0, 1, 0, 0)};
  s.boneKeys = {gmf::Translation(0, 1, 0), gmf::Transform(0, 2, 0, h, 0, 0, h)};
  // The read test compares these 13 floats one by one with the NODE's localaabb, starting at x0.
  const float box[13] = {-1, -2, -3, 1, 2, 3, 0, 0, 0, 2, 4, 6, 3.5f};
  std::copy(box, box + 13, s.box);

  gmf::Node file = gmf::File();
  // The child order fixes the index paths used by the damaged-file tests: keys sit at {0, 1}, the
  // surface at {0, 2} and the bone at {0, 3}.
  gmf::Node& mesh = file.Add(gmf::Mesh(s.rootTransform));
  mesh.Add(gmf::Properties({{"Name", "hull"}, {"Class", "Ship"}}));
  mesh.Add(gmf::AnimationKeys(s.rootKeys));
  gmf::Node& surface = mesh.Add(gmf::Surface());
  surface.Add(gmf::Positions(s.positions));
  surface.Add(gmf::Normals(s.normals));
  surface.Add(gmf::TexCoords(s.uv0));
  surface.Add(gmf::TexCoords(s.uv1));
  surface.Add(gmf::Colors(s.colors));
  surface.Add(gmf::Tangents(s.tangents));
  surface.Add(gmf::Binormals(s.binormals));
  surface.Add(gmf::BoneIndices(s.boneIndices));
  surface.Add(gmf::BoneWeights(s.boneWeights));
  surface.Add(gmf::Indices16(s.indices));
  surface.Add(gmf::Properties({{"Material", "abstract::textures\\paint.tga"}}));
  // Bone index 3 is why the read tests expect a bone count of 4.
  gmf::Node& bone = mesh.Add(gmf::Bone(s.boneTransform, 3));
  bone.Add(gmf::AnimationKeys(s.boneKeys));
  gmf::Node& node = mesh.Add(gmf::Group(s.nodeTransform));
  node.Add(gmf::Properties({{"name", "socket"}}));
  gmf::Node& boxNode = node.Add(gmf::Node(gmf::kAABB));
  boxNode.Floats(s.box, 13);
  if (out) *out = s;
  return file;
}

void GMFTest::SetUp() {
  log::SetMode(1);
  test_support::UseOwnLog("gmf");
  test_support::EnsureWindow();
  world_ = test_support::OpenWorld();
  ASSERT_TRUE(world_) << "the physics or audio library did not load";
  // mkdtemp rewrites the X's in place, so the name must be a writable array.
  char name[] = "/tmp/gmf test-XXXXXX";  // a blank, so paths must stay one argument
  ASSERT_TRUE(mkdtemp(name));
  folder_ = name;
}

void GMFTest::TearDown() {
  test_support::CloseWorld(world_);
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing during teardown.
  std::filesystem::remove_all(folder_, ignored);
  test_support::RemoveOwnLog();
}

std::string GMFTest::Write(const std::string& name, const gmf::Node& top) {
  return WriteBytes(name, gmf::Serialize(top));
}

std::string GMFTest::WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(Path(name), std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return Path(name);
}

std::string GMFTest::WriteText(const std::string& name, const std::string& text) {
  return WriteBytes(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

int GMFTest::Entities() const { return TWorld::Current() ? TWorld::Current()->entities->Count() : 0; }

int GMFTest::LoadingWorldEntities() {
  TWorld* w = MeshLoadingWorld();
  // -1 tells a missing loading world apart from an empty one.
  return w ? w->entities->Count() : -1;
}

std::vector<std::uint8_t> BytesOf(const ByteBlock& block) {
  return std::vector<std::uint8_t>(block.Data(), block.Data() + block.Size());
}

}  // namespace gmf_test
