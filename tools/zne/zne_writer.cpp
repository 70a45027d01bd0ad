/*
 * Builds the text of a ZNE scene and the binary side files that go with it. A Scene keeps
 * top-level lines and Blocks in the order they were added. Blocks nest lines, length-prefixed user
 * data and child blocks the same way. Serialize writes the header, then each item, with blocks
 * written recursively through WriteTo using the scene's line end. The side-file functions pack
 * samples, visibility bytes or matrices as raw little-endian values for WriteBytes.
 */
#include "tools/zne/zne_writer.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zne {

// Append and the userdata length prefix copy host bytes as they are, so the files come out
// little-endian only on such a host.
static_assert(std::endian::native == std::endian::little, "ZNE user data and side files are little-endian");

namespace {

// With no format given, to_chars writes the shortest text that reads back to the same float, so
// 0.1f becomes "0.1" rather than a long expansion.
std::string Number(float v) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

template <class T>
void Append(std::vector<std::uint8_t>& out, const T& v) {
  const std::size_t at = out.size();
  out.resize(at + sizeof v);
  std::memcpy(out.data() + at, &v, sizeof v);
}

}  // namespace

// Translation puts x, y and z in elements 12 to 14, the last group of four.
Matrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix Translation(float x, float y, float z) {
  Matrix m = Identity();
  m[12] = x, m[13] = y, m[14] = z;
  return m;
}

// ---- blocks ----------------------------------------------------------------------

Block& Block::Key(std::string_view key, std::string_view value) {
  return Line(std::string(key) + "=" + std::string(value));
}

Block& Block::Quoted(std::string_view key, std::string_view value) {
  return Line("\"" + std::string(key) + "\"=\"" + std::string(value) + "\"");
}

Block& Block::Vector(std::string_view key, std::initializer_list<float> values) {
  std::string text;
  // A comma goes before every value but the first, so {1, 0.5} becomes "key=1,0.5".
  for (float v : values) text += (text.empty() ? "" : ",") + Number(v);
  return Key(key, text);
}

Block& Block::Target(int index, std::string_view id) { return Key("target" + std::to_string(index), id); }

// A declared length replaces only the written prefix; the bytes themselves are written unchanged
// either way.
Block& Block::UserData(std::vector<std::uint8_t> bytes, std::optional<std::int32_t> declaredLength) {
  items_.push_back({Item::Kind::kUserData, {}, std::move(bytes), declaredLength});
  return *this;
}

Block& Block::Line(std::string_view text) {
  items_.push_back({Item::Kind::kLine, std::string(text), {}, std::nullopt});
  return *this;
}

// The item records the child's position in children_, and WriteTo looks the child up by that
// position.
Block& Block::Add(Block child) {
  children_.push_back(std::move(child));
  Item item{Item::Kind::kChild, {}, {}, std::nullopt};
  item.child = children_.size() - 1;
  items_.push_back(std::move(item));
  return children_.back();
}

void Block::WriteTo(std::string& out, std::string_view lineEnd) const {
  out += kind;
  out += " {";
  out += lineEnd;
  for (const Item& item : items_) {
    switch (item.kind) {
      case Item::Kind::kLine:
        out += item.text;
        out += lineEnd;
        break;
      case Item::Kind::kUserData: {
        // The length and the bytes follow the line's end directly; a line
        // end after them keeps the next line apart from the bytes.
        out += "userdata:";
        out += lineEnd;
        // Without a declared length the prefix is the byte count, so 3 bytes are preceded by 03 00
        // 00 00.
        const std::int32_t n = item.declared.value_or(static_cast<std::int32_t>(item.bytes.size()));
        char length[4];
        std::memcpy(length, &n, sizeof n);
        out.append(length, sizeof length);
        out.append(item.bytes.begin(), item.bytes.end());
        out += lineEnd;
        break;
      }
      case Item::Kind::kChild:
        std::next(children_.begin(), static_cast<std::ptrdiff_t>(item.child))->WriteTo(out, lineEnd);
        break;
    }
  }
  out += "}";
  out += lineEnd;
}

// Key returns a reference into the temporary Block, so the move turns the filled-in block into the
// returned value.
Block Model(std::string_view path) { return std::move(Block("Model").Key("path", "\"" + std::string(path) + "\"")); }

Block Group() { return Block("Group"); }

Block Terrain(int resolution) { return std::move(Block("Terrain").Key("resolution", std::to_string(resolution))); }

// ---- scenes ----------------------------------------------------------------------

Scene& Scene::Key(std::string_view key, std::string_view value) {
  return Line(std::string(key) + "=" + std::string(value));
}

Scene& Scene::Comment(std::string_view text) { return Line("// " + std::string(text)); }

Scene& Scene::Line(std::string_view text) {
  items_.push_back({std::string(text), std::nullopt});
  return *this;
}

Block& Scene::Add(Block block) {
  blocks_.push_back(std::move(block));
  // An item with a block index stands for that block, and its line text is ignored by Serialize.
  items_.push_back({{}, blocks_.size() - 1});
  return blocks_.back();
}

std::vector<std::uint8_t> Scene::Serialize() const {
  std::string out = header + lineEnd;
  for (const Item& item : items_) {
    if (item.block) {
      std::next(blocks_.begin(), static_cast<std::ptrdiff_t>(*item.block))->WriteTo(out, lineEnd);
    } else {
      out += item.line;
      out += lineEnd;
    }
  }
  return {out.begin(), out.end()};
}

bool WriteFile(const std::string& path, const Scene& scene) { return WriteBytes(path, scene.Serialize()); }

// ---- side files ------------------------------------------------------------------

std::vector<std::uint8_t> HeightFile(const std::vector<std::uint16_t>& samples) {
  std::vector<std::uint8_t> out;
  out.reserve(samples.size() * 2);
  for (std::uint16_t s : samples) Append(out, s);
  return out;
}

std::vector<std::uint8_t> VisibilityFile(int resolution, const std::vector<std::array<int, 2>>& hidden) {
  // A zero or negative resolution gives an empty file.
  const std::size_t n = resolution > 0 ? static_cast<std::size_t>(resolution) : 0;
  std::vector<std::uint8_t> out(n * n, 0xFF);
  // Cells start at 0xFF, and listed cells become 0; pairs outside the grid are skipped.
  for (const auto& [x, y] : hidden)
    if (x >= 0 && y >= 0 && x < resolution && y < resolution)
      out[static_cast<std::size_t>(x) * n + static_cast<std::size_t>(y)] = 0;
  return out;
}

std::vector<std::uint8_t> VegetationFile(const std::vector<Matrix>& instances) {
  std::vector<std::uint8_t> out;
  // Each instance adds its 16 floats in element order, 64 bytes in all.
  out.reserve(instances.size() * 64);
  for (const Matrix& m : instances)
    for (float f : m) Append(out, f);
  return out;
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Returns false when the file cannot be opened or when the write or the flush fails.
  return static_cast<bool>(f.flush());
}

}  // namespace zne
