/*
 * Builds and serialises GMF node trees. The helpers for each kind create a Node with its id and
 * its leading payload fields, callers attach children through Add, and WriteTo walks the tree
 * depth-first, writing each node's header and payload before its children. Payload values are
 * appended as raw native bytes, so the file needs a little-endian target.
 */
#include "tools/gmf/gmf_writer.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

namespace gmf {

// Int, Float and Floats copy memory as it stands, so only a little-endian machine produces the
// file's byte order.
static_assert(std::endian::native == std::endian::little, "GMF files are little-endian");

// Elements 12 to 14 hold the translation and element 15 the 1 of row t.
Matrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix Translation(float x, float y, float z) {
  Matrix m = Identity();
  m[12] = x, m[13] = y, m[14] = z;
  return m;
}

Matrix Transform(float x, float y, float z, float qx, float qy, float qz, float qw) {
  // The engine's rotation matrix of a quaternion, rows i, j, k.
  const double X = qx, Y = qy, Z = qz, W = qw;
  auto f = [](double v) { return static_cast<float>(v); };
  // Terms are formed in double and rounded to float once per element; for the quaternion (0, 0, 0,
  // 1) every off-diagonal term is 0 and every diagonal term 1, which leaves Translation(x, y, z).
  return {f(1 - 2 * (Y * Y + Z * Z)), f(2 * (X * Y - Z * W)),     f(2 * (X * Z + Y * W)),     0,
          f(2 * (X * Y + Z * W)),     f(1 - 2 * (X * X + Z * Z)), f(2 * (Y * Z - X * W)),     0,
          f(2 * (X * Z - Y * W)),     f(2 * (Y * Z + X * W)),     f(1 - 2 * (X * X + Y * Y)), 0,
          x,                          y,                          z,                          1};
}

Node& Node::Int(std::int32_t v) { return Bytes(&v, sizeof v); }
Node& Node::Float(float v) { return Bytes(&v, sizeof v); }
Node& Node::Floats(const float* v, std::size_t n) { return Bytes(v, n * sizeof(float)); }

Node& Node::Bytes(const void* data, std::size_t n) {
  // A zero-length append returns before memcpy, so a null data pointer with n of 0 is never passed
  // on.
  if (n == 0) return *this;
  const std::size_t at = payload.size();
  payload.resize(at + n);
  std::memcpy(payload.data() + at, data, n);
  return *this;
}

Node& Node::Line(std::string_view text) {
  Bytes(text.data(), text.size());
  const char lf = '\n';
  Bytes(&lf, 1);
  return *this;
}

// Children live in a std::list, so the returned reference stays valid as later Add calls append
// siblings.
Node& Node::Add(Node child) {
  children.push_back(std::move(child));
  return children.back();
}

void Node::WriteTo(std::vector<std::uint8_t>& out) const {
  // The declared count and size replace the true ones only when set; otherwise children.size() and
  // payload.size() are written, narrowed to int32.
  const std::int32_t header[3] = {id, declaredChildren.value_or(static_cast<std::int32_t>(children.size())),
                                  declaredSize.value_or(static_cast<std::int32_t>(payload.size()))};
  const std::size_t at = out.size();
  out.resize(at + sizeof header + payload.size());
  std::memcpy(out.data() + at, header, sizeof header);
  if (!payload.empty()) std::memcpy(out.data() + at + sizeof header, payload.data(), payload.size());
  // Children follow the parent's payload in order, so a node's size counts only its own payload,
  // not its subtree.
  for (const Node& c : children) c.WriteTo(out);
}

// Int and Mat return Node&, so std::move makes the chain's result an rvalue and the returned Node
// is moved rather than copied.
Node File(std::int32_t version) { return std::move(Node(kFile).Int(version)); }
Node Group(const Matrix& m) { return std::move(Node(kNode).Mat(m)); }
Node Mesh(const Matrix& m) { return std::move(Node(kMesh).Mat(m)); }
Node Bone(const Matrix& m, std::int32_t boneIndex) { return std::move(Node(kBone).Mat(m).Int(boneIndex)); }
Node Surface() { return Node(kSurface); }

Node VertexArray(std::int32_t kind, std::int32_t type, std::int32_t elements, std::int32_t count, const void* data,
                 std::size_t bytes) {
  Node n(kVertexArray);
  // The payload is count, kind, type, elements, then the data; bytes is taken as given and not
  // checked against count.
  n.Int(count).Int(kind).Int(type).Int(elements).Bytes(data, bytes);
  return n;
}

namespace {

Node FloatArray(std::int32_t kind, int elements, const std::vector<float>& v) {
  // Floats that do not complete a vertex are dropped: 7 floats with 3 elements give count 2 and 24
  // bytes.
  return VertexArray(kind, kFloat, elements, static_cast<std::int32_t>(v.size() / elements), v.data(),
                     v.size() / elements * elements * sizeof(float));
}

Node ByteArray(std::int32_t kind, const std::vector<std::uint8_t>& v) {
  return VertexArray(kind, kUnsignedByte, 4, static_cast<std::int32_t>(v.size() / 4), v.data(), v.size() / 4 * 4);
}

template <class T>
Node IndexArray(std::int32_t type, const std::vector<T>& v) {
  Node n(kIndiceArray);
  // The payload is the index count, a 0, the type code, then the indices.
  n.Int(static_cast<std::int32_t>(v.size())).Int(0).Int(type).Bytes(v.data(), v.size() * sizeof(T));
  return n;
}

}  // namespace

Node Positions(const std::vector<float>& xyz) { return FloatArray(kPositions, 3, xyz); }
Node Normals(const std::vector<float>& xyz) { return FloatArray(kNormals, 3, xyz); }
Node TexCoords(const std::vector<float>& uv) { return FloatArray(kTexCoords, 2, uv); }
Node Colors(const std::vector<std::uint8_t>& rgba) { return ByteArray(kColors, rgba); }
Node Tangents(const std::vector<float>& xyz) { return FloatArray(kTangents, 3, xyz); }
Node Binormals(const std::vector<float>& xyz) { return FloatArray(kBinormals, 3, xyz); }
Node BoneIndices(const std::vector<std::uint8_t>& indices) { return ByteArray(kBoneIndices, indices); }
Node BoneWeights(const std::vector<std::uint8_t>& weights) { return ByteArray(kBoneWeights, weights); }
Node Indices8(const std::vector<std::uint8_t>& indices) { return IndexArray(kUnsignedByte, indices); }
Node Indices16(const std::vector<std::uint16_t>& indices) { return IndexArray(kUnsignedShort, indices); }
Node Indices32(const std::vector<std::uint32_t>& indices) { return IndexArray(kUnsignedInt, indices); }

Node Properties(const std::vector<std::pair<std::string, std::string>>& pairs) {
  Node n(kProperties);
  n.Int(static_cast<std::int32_t>(pairs.size()));
  // Each key and each value becomes one line after the pair count.
  for (const auto& [key, value] : pairs) n.Line(key).Line(value);
  return n;
}

Node AnimationKeys(const std::vector<Matrix>& frames) {
  Node n(kAnimationKeys);
  n.Int(static_cast<std::int32_t>(frames.size()));
  for (const Matrix& m : frames) n.Mat(m);
  return n;
}

Node Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  const float w = x1 - x0, h = y1 - y0, d = z1 - z0;
  // Half the diagonal, in double: a box of size 2 x 2 x 1 gives sqrt(9) / 2 = 1.5.
  const float radius = static_cast<float>(std::sqrt(double(w) * w + double(h) * h + double(d) * d) / 2);
  // Thirteen floats in order: lower corner, upper corner, centre, size, radius.
  const float v[13] = {x0, y0, z0, x1, y1, z1, x0 + w / 2, y0 + h / 2, z0 + d / 2, w, h, d, radius};
  return std::move(Node(kAABB).Floats(v, 13));
}

Node Collision(const std::vector<std::uint8_t>& shapeRecord) {
  return std::move(Node(kCollision).Bytes(shapeRecord.data(), shapeRecord.size()));
}

std::vector<std::uint8_t> Serialize(const Node& top) {
  std::vector<std::uint8_t> out;
  top.WriteTo(out);
  return out;
}

bool WriteFile(const std::string& path, const Node& top) {
  const std::vector<std::uint8_t> bytes = Serialize(top);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open returns false above; the flush's stream state reports any failure of the write.
  return static_cast<bool>(f.flush());
}

}  // namespace gmf
