// Shared pieces of the GMF and mesh loading tests: a current world, a
// temporary folder for the files the tests write, the log of the test
// process, and a sample file that uses every kind of node.
#pragma once

#include "support/test_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/mesh/mesh.h"
#include "engine/scene/world.h"
#include "engine/surface/byte_block.h"
#include "tools/gmf/gmf_writer.h"

namespace gmf_test {

using namespace engine;
using test_support::LogCount;
using test_support::LogText;

// The sample file's contents, kept for comparing what was read.
struct Sample {
  std::vector<float> positions, normals, uv0, uv1, tangents, binormals;
  std::vector<std::uint8_t> colors, boneIndices, boneWeights;
  std::vector<std::uint16_t> indices;
  gmf::Matrix rootTransform, boneTransform, nodeTransform;
  std::vector<gmf::Matrix> rootKeys, boneKeys;
  float box[13];
};

// FILE > MESH (keys, keys of 3 frames, SURFACE with every array kind,
// indices and a material) with a BONE (index 3, 2 frames) and a NODE
// (a name and a box) below it.
gmf::Node SampleFile(Sample* contents = nullptr);

class GMFTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the file into the test's folder and returns its path.
  std::string Write(const std::string& name, const gmf::Node& top);
  std::string WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes);
  std::string WriteText(const std::string& name, const std::string& text);
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  // Entities in the current world and in the mesh loading world.
  int Entities() const;
  static int LoadingWorldEntities();

  Ref<TWorld> world_;
  std::string folder_;
};

// The bytes of a vertex or index array.
std::vector<std::uint8_t> BytesOf(const ByteBlock& block);
template <class T>
std::vector<std::uint8_t> BytesOf(const std::vector<T>& v) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(v.data());
  return std::vector<std::uint8_t>(p, p + v.size() * sizeof(T));
}

}  // namespace gmf_test
