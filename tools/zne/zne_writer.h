// Writing ZNE scene files and their side files. A scene is a header line,
// then top-level lines (root keys, comments) and blocks; a block is a line
// naming its kind and "{", its key lines, an optional user data record
// ("userdata:", a little-endian int32 length and the bytes), nested blocks
// and a closing "}":
//
//   zne::Scene scene;
//   scene.Key("Title", "Station");
//   zne::Block& crate = scene.Add(zne::Model("crate.gmf").Position(1, 0, 2).Id("a"));
//   crate.Quoted("Type", "Cargo").UserData({0x2A, 0, 0, 0});
//   crate.Add(zne::Model("lamp.gmf"));
//   zne::WriteFile("station.zne", scene);
//
// Items are written in the order they were added. Raw lines and a declared
// user data length let tests make damaged files on purpose.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zne {

// An instance matrix: rows i, j, k and the translation t, 16 floats.
using Matrix = std::array<float, 16>;
Matrix Identity();
Matrix Translation(float x, float y, float z);

class Block {
 public:
  explicit Block(std::string kind) : kind(std::move(kind)) {}

  std::string kind;

  // "key=value". Keys and values are written as given.
  Block& Key(std::string_view key, std::string_view value);
  // A key the reader turns into an entity key: "\"key\"=\"value\"".
  Block& Quoted(std::string_view key, std::string_view value);
  // Three or four numbers joined with ",".
  Block& Vector(std::string_view key, std::initializer_list<float> values);
  // The model keys.
  Block& Position(float x, float y, float z) { return Vector("position", {x, y, z}); }
  Block& Rotation(float pitch, float yaw, float roll) { return Vector("rotation", {pitch, yaw, roll}); }
  Block& Scale(float x, float y, float z) { return Vector("scale", {x, y, z}); }
  Block& Id(std::string_view id) { return Key("id", id); }
  Block& Target(int index, std::string_view id);
  // The user data record; `declaredLength` is written in place of the true
  // length when given.
  Block& UserData(std::vector<std::uint8_t> bytes, std::optional<std::int32_t> declaredLength = std::nullopt);
  // Any line as it stands.
  Block& Line(std::string_view text);
  // Appends a nested block and returns it; the reference stays valid while
  // more are added.
  Block& Add(Block child);

  // The block as file bytes, starting with its opening line.
  void WriteTo(std::string& out, std::string_view lineEnd = "\n") const;

 private:
  struct Item {
    enum class Kind { kLine, kUserData, kChild } kind;
    std::string text;                 // kLine
    std::vector<std::uint8_t> bytes;  // kUserData
    std::optional<std::int32_t> declared;
    std::size_t child = 0;  // kChild: its place in children_
  };
  std::vector<Item> items_;
  std::list<Block> children_;
};

// A model block for a model file.
Block Model(std::string_view path);
Block Group();
// A terrain block of a resolution; further keys as the reader takes them
// (meterspertile, altitude, texture0, hiddentiles, vegetationmodel0, ...).
Block Terrain(int resolution);

class Scene {
 public:
  // Split at "_" it must give three parts, the first "ZNE".
  std::string header = "ZNE_1_0";
  // Line ends: "\n", or "\r\n" as a Windows editor writes them.
  std::string lineEnd = "\n";

  // A root key: "key=value".
  Scene& Key(std::string_view key, std::string_view value);
  // "// text".
  Scene& Comment(std::string_view text);
  Scene& Line(std::string_view text);
  Block& Add(Block block);

  std::vector<std::uint8_t> Serialize() const;

 private:
  struct Item {
    std::string line;                  // when not a block
    std::optional<std::size_t> block;  // its place in blocks_
  };
  std::vector<Item> items_;
  std::list<Block> blocks_;
};

bool WriteFile(const std::string& path, const Scene& scene);

// ---- Side files, named after the scene path without its extension ----
// "<scene>_height.raw": resolution² little-endian uint16, x fastest.
std::vector<std::uint8_t> HeightFile(const std::vector<std::uint16_t>& samples);
// "<scene>.vis": one byte per tile, the byte of tile (x, y) at offset
// x * resolution + y; 0 hidden, anything else visible.
std::vector<std::uint8_t> VisibilityFile(int resolution, const std::vector<std::array<int, 2>>& hidden);
// "<scene>_vegetation<k>.dat": 64 bytes per instance, 16 little-endian floats.
std::vector<std::uint8_t> VegetationFile(const std::vector<Matrix>& instances);

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace zne
