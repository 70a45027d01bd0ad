// SceneReader: the state of one LoadScene call (see scene_commands.h) and the
// parsing of its blocks.
//
// Top-level lines (trimmed) are root keys ("key = value", the text from the
// first "//" on dropped) or open a block named by their first word. Inside a
// block "//" means nothing: "key=value" lines are block keys (the key lower
// case, blanks kept, double quotes dropped from the value), "userdata:" is
// followed by a binary record, a line of two or more words holding "{" opens
// a nested block and "}" ends the block, as does the end of the file. Every
// nested block is read with the parent and group of the file's top level;
// what a model or group block does with the results of its nested blocks
// happens when it ends, so inner blocks are built before outer ones.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/model/model.h"
#include "engine/scene/group.h"
#include "engine/scene/pivot.h"
#include "engine/scenefile/scene_text.h"

namespace engine {

class TTerrain;

namespace scenefile {

// What a model block leaves for the end of the load: its targets, resolved
// once every id is known, and the user data for its class script's Load.
struct TEntityInfo {
  Ref<TEntity> entity;
  std::array<std::string, 16> targetid;
  std::optional<std::vector<std::uint8_t>> userdata;
};

class SceneReader {
 public:
  // Blocks nested deeper are read to their end and make nothing, so a
  // crafted file cannot exhaust the stack.
  static constexpr int kMaxNesting = 64;
  // The vegetation keys of a terrain block are numbered 0 to 31.
  static constexpr int kVegetationKeys = 32;

  SceneReader(std::string path, std::vector<std::uint8_t> bytes);

  // Reads line 1: true when it splits at "_" into exactly three parts, the
  // first of them "ZNE".
  bool ReadHeader();
  // The rest of the file into the current world; the root pivot.
  Ref<TPivot> Read();

 private:
  // One block's result: a model (as an entity) or a group, or nothing.
  struct Result {
    Ref<TEntity> entity;
    Ref<TGroup> group;
    explicit operator bool() const { return entity || group; }
  };
  using Keys = std::map<std::string, std::string>;

  // Reads a block to its end and builds it.
  Result SceneBlockParser(const std::string& kind, TEntity* parent, TGroup* group);
  // A block beyond kMaxNesting: its lines (and records) to its end.
  void SkipBlock();
  // A "userdata:" record; false when its length was bad (warned).
  bool ReadUserData(std::optional<std::vector<std::uint8_t>>& userdata);

  Result BuildGroup(const std::vector<Result>& nested, TGroup* group);
  Result BuildModel(const Keys& keys, std::optional<std::vector<std::uint8_t>> userdata,
                    const std::vector<Result>& nested, TEntity* parent, TGroup* group);

  // scene_reader_terrain.cpp
  void BuildTerrain(const Keys& keys, TEntity* parent);
  // The block's keys and side files on a new terrain; false when the file's
  // scale could not be given to it (no memory for the new height field).
  bool FillTerrain(TTerrain& t, const Keys& keys, TEntity* parent, float mpt);
  void LoadTerrainLayers(TTerrain& t, const Keys& keys);
  void LoadAlphaMap(TTerrain& t);
  void LoadVisibility(TTerrain& t);
  // scene_reader_vegetation.cpp
  void LoadVegetation(TTerrain& t, const Keys& keys);
  // One layer's instance file, added in bulk and clipped once; a missing
  // file adds nothing.
  void LoadInstances(TTerrain& t, const std::string& path, int layer);

  void LinkTargets();
  void RunLoadHooks();

  // The scene path without its extension, the stem of the side files.
  std::string SideFile(const std::string& suffix) const { return base_ + suffix; }
  std::string Where() const;

  std::string path_;
  std::string base_;
  SceneText text_;
  int depth_ = 0;
  bool warnedDepth_ = false;
  std::map<std::string, Ref<TEntity>> ids_;
  std::vector<TEntityInfo> records_;
};

// A block's key line: its key (lower-cased, as written before the first
// "=") and its value (up to a second "=", quotes removed); nothing for a
// line without "=".
std::optional<std::pair<std::string, std::string>> KeyAndValueOf(std::string_view line);
// The value of a key, "" when missing.
const std::string& KeyValue(const std::map<std::string, std::string>& keys, const std::string& key);
// The engine's string-to-number conversions of the scene values: the
// leading number of the text, 0 when there is none or it is not finite.
float NumberOf(const std::string& text);
int IntegerOf(const std::string& text);
// The parts of a text split at every separator (one part for a text without one).
std::vector<std::string> SplitAt(const std::string& text, char separator);

}  // namespace scenefile
}  // namespace engine
