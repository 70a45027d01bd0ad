// Writing GMF model files. A file is a tree of nodes, each a header of three
// little-endian int32 (id, child count, payload size), the payload, then the
// children. Build the tree with the helpers below and serialise the FILE
// node at its top:
//
//   gmf::Node file = gmf::File();
//   gmf::Node& mesh = file.Add(gmf::Mesh(gmf::Identity()));
//   gmf::Node& surface = mesh.Add(gmf::Surface());
//   surface.Add(gmf::Positions({0, 0, 0, 1, 0, 0, 0, 1, 0}));
//   surface.Add(gmf::Indices16({0, 1, 2}));
//   gmf::WriteFile("triangle.gmf", file);
//
// A node may declare another payload size or child count than it holds, so
// that tests can make damaged files on purpose.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/mesh/gmf_format.h"

namespace gmf {

// Node ids, vertex kinds, data type codes and DataTypeSize come with the
// reader's format header.

// A transform: rows i, j, k and the translation t, 16 floats in that order.
using Matrix = std::array<float, 16>;
Matrix Identity();
Matrix Translation(float x, float y, float z);
// Rotation by a unit quaternion (x, y, z, w), then the translation.
Matrix Transform(float x, float y, float z, float qx, float qy, float qz, float qw);

class Node {
 public:
  explicit Node(std::int32_t id) : id(id) {}

  std::int32_t id;
  std::vector<std::uint8_t> payload;
  std::list<Node> children;  // a list: nodes returned by Add stay where they are
  // Written in place of the true payload size or child count when set.
  std::optional<std::int32_t> declaredSize;
  std::optional<std::int32_t> declaredChildren;

  // Payload builders, appending little-endian values.
  Node& Int(std::int32_t v);
  Node& Float(float v);
  Node& Floats(const float* v, std::size_t n);
  Node& Bytes(const void* data, std::size_t n);
  // The text and a line feed.
  Node& Line(std::string_view text);
  Node& Mat(const Matrix& m) { return Floats(m.data(), m.size()); }

  // Appends a child and returns it, for building further below it; the
  // reference stays valid while more children are added.
  Node& Add(Node child);

  // The node and its subtree as file bytes.
  void WriteTo(std::vector<std::uint8_t>& out) const;
};

// ---- Nodes of each kind ----
Node File(std::int32_t version = 1);
// A NODE: an entity without surfaces.
Node Group(const Matrix& m);
Node Mesh(const Matrix& m);
Node Bone(const Matrix& m, std::int32_t boneIndex);
Node Surface();
// Any vertex array: `count` vertices of `elements` components of `type`.
Node VertexArray(std::int32_t kind, std::int32_t type, std::int32_t elements, std::int32_t count, const void* data,
                 std::size_t bytes);
// The arrays in the layout the engine keeps them: 3 floats per position,
// normal, tangent and binormal, 2 per texture coordinate, 4 bytes per
// colour, bone-index and bone-weight entry.
Node Positions(const std::vector<float>& xyz);
Node Normals(const std::vector<float>& xyz);
Node TexCoords(const std::vector<float>& uv);
Node Colors(const std::vector<std::uint8_t>& rgba);
Node Tangents(const std::vector<float>& xyz);
Node Binormals(const std::vector<float>& xyz);
Node BoneIndices(const std::vector<std::uint8_t>& indices);
Node BoneWeights(const std::vector<std::uint8_t>& weights);
Node Indices8(const std::vector<std::uint8_t>& indices);
Node Indices16(const std::vector<std::uint16_t>& indices);
Node Indices32(const std::vector<std::uint32_t>& indices);
// Keys of an entity, or the "material" of a surface.
Node Properties(const std::vector<std::pair<std::string, std::string>>& pairs);
Node AnimationKeys(const std::vector<Matrix>& frames);
// The box of two corners, with centre, size and radius worked out.
Node Box(float x0, float y0, float z0, float x1, float y1, float z1);
// A prebuilt collision: a shape-file record (int32 220 and the physics
// library's serialisation) as it stands.
Node Collision(const std::vector<std::uint8_t>& shapeRecord);

// The file's bytes; writing gives false when the file cannot be written.
std::vector<std::uint8_t> Serialize(const Node& top);
bool WriteFile(const std::string& path, const Node& top);

}  // namespace gmf
