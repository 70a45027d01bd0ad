/*
 * Reads a ZNE scene text into the world of a new root pivot. LoadScene reads the whole file into
 * memory and ReadHeader checks its first line. Read then walks the lines: a top-level key line
 * sets a key of the root pivot, and any other line opens a block. SceneBlockParser reads blocks
 * recursively and builds groups, models and terrains from their keys and nested results. Models
 * are recorded with their id, target ids and user data; only after the whole file are targets
 * linked by id and each model's Load hook called.
 */
#include "engine/scenefile/scene_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/path_text.h"
#include "engine/core/stream.h"
#include "engine/model/model_commands.h"
#include "engine/scene/group_commands.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_commands.h"
#include "engine/script/lua_state.h"
#include "engine/script/lua_stream.h"
#include "engine/script/model_hook_call.h"

namespace engine {
namespace scenefile {

// ---- values ----------------------------------------------------------------------

const std::string& KeyValue(const std::map<std::string, std::string>& keys, const std::string& key) {
  // The empty string for a missing key is made once and never freed, so the returned reference
  // stays good for the whole program.
  static const std::string* empty = new std::string;
  const auto it = keys.find(key);
  return it == keys.end() ? *empty : it->second;
}

float NumberOf(const std::string& text) {
  // A file may say "nan" or "inf"; neither is a place, a size or a scale.
  const double v = std::strtod(text.c_str(), nullptr);
  // Values beyond float range also count as 0, so "1e39" gives 0 rather than infinity.
  if (!std::isfinite(v) || std::fabs(v) > 3.4e38) return 0;
  return static_cast<float>(v);
}

std::optional<std::pair<std::string, std::string>> KeyAndValueOf(std::string_view line) {
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  // The value ends at a second '=': "path=a=b" gives key "path" and value "a". Quotes are removed
  // from the value; the key is lowercased but keeps its quotes.
  const auto end = line.find('=', eq + 1);
  std::string value(line.substr(eq + 1, end == std::string_view::npos ? end : end - eq - 1));
  std::erase(value, '"');
  return std::pair{files::Lower(line.substr(0, eq)), std::move(value)};
}

int IntegerOf(const std::string& text) {
  // Text that is no number gives 0, and out-of-range values clamp: "9999999999" gives INT_MAX.
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Empty parts are kept: "1,,2" gives three parts, and "" gives one empty part.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto comma = text.find(separator, start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

namespace {

// A placement key of a model block. The parts there replace the components
// of (1, 1, 1) in order; a block without the key (or with an empty value)
// has the key's neutral value instead, so that a model placed without a
// rotation or scale is not squashed flat.
TVec3 PlacementOf(const std::string& value, const TVec3& missing) {
  if (value.empty()) return missing;
  TVec3 v{1, 1, 1};
  const std::vector<std::string> parts = SplitAt(value, ',');
  // Fewer than three parts leave the rest at 1: "5,2" gives (5, 2, 1).
  for (std::size_t i = 0; i < parts.size() && i < 3; ++i) (&v.x)[i] = NumberOf(parts[i]);
  return v;
}

// Three parts or more: the key sets the model's local placement.
bool SetsPlacement(const std::string& value) { return SplitAt(value, ',').size() >= 3; }

// Top-level root keys: trimmed key and value, quotes kept.
void SetRootKey(TPivot& root, std::string_view line) {
  // Read passes only lines that hold '=', so eq is never npos here.
  const auto eq = line.find('=');
  const auto end = line.find('=', eq + 1);
  const std::string key(Trim(line.substr(0, eq)));
  // Unlike KeyAndValueOf, the key and value are trimmed, the key keeps its case and the quotes
  // stay.
  const std::string value(Trim(line.substr(eq + 1, end == std::string_view::npos ? end : end - eq - 1)));
  root.SetKey(key, value);
}

}  // namespace

// ---- the load ----------------------------------------------------------------------

SceneReader::SceneReader(std::string path, std::vector<std::uint8_t> bytes)
    : path_(std::move(path)), base_(files::WithoutExtension(path_)), text_(std::move(bytes)) {}

bool SceneReader::ReadHeader() {
  // The line must split at '_' into exactly three parts with "ZNE" first: "ZNE_1_0" passes, but
  // "ZNE_1" and "ZNE_1_0_2" do not.
  const std::vector<std::string> parts = SplitAt(text_.NextLine(), '_');
  return parts.size() == 3 && parts[0] == "ZNE";
}

std::string SceneReader::Where() const { return "Scene \"" + path_ + "\": "; }

Ref<TPivot> SceneReader::Read() {
  Ref<TPivot> root = CreatePivot(nullptr);
  TWorld* world = root->world.get();
  // A root without a world leaves the root group null, and top-level groups are then made with a
  // null parent group.
  Ref<TGroup> rootGroup = world ? world->root : nullptr;
  while (!text_.AtEnd()) {
    std::string line = text_.NextLine();
    std::string_view s = Trim(line);
    // Comments are stripped only from top-level lines; lines inside blocks are read without this
    // step.
    if (const auto comment = s.find("//"); comment != std::string_view::npos) s = Trim(s.substr(0, comment));
    if (s.empty()) continue;
    if (s.find('=') != std::string_view::npos) {
      SetRootKey(*root, s);
      continue;
    }
    // The block's result is dropped here, because top-level models are parented to the root and
    // top-level groups are made in the root group.
    SceneBlockParser(files::Lower(FirstWord(s)), root.get(), rootGroup.get());
  }
  // Both steps need records_ and ids_, so these are cleared only afterwards.
  LinkTargets();
  RunLoadHooks();
  records_.clear();
  ids_.clear();
  if (root->valid) root->SetViewDistance(3, 0);
  return root;
}

SceneReader::Result SceneReader::SceneBlockParser(const std::string& kind, TEntity* parent, TGroup* group) {
  // Past kMaxNesting levels the block is skipped whole, with one warning per reader, and gives an
  // empty result.
  if (depth_ >= kMaxNesting) {
    if (!warnedDepth_) log::Warning(Where() + "blocks nested deeper than " + std::to_string(kMaxNesting) +
                                    " levels are skipped.");
    warnedDepth_ = true;
    SkipBlock();
    return {};
  }
  ++depth_;
  Keys keys;
  std::optional<std::vector<std::uint8_t>> userdata;
  std::vector<Result> nested;
  while (!text_.AtEnd()) {
    const std::string raw = text_.NextLine();
    const std::string_view line = Trim(raw);
    // A repeated key keeps its last value.
    if (auto key = KeyAndValueOf(line)) {
      keys[std::move(key->first)] = std::move(key->second);
    } else if (files::Lower(line) == "userdata:") {
      // A failed user data record leaves the block with no user data, even if an earlier record
      // was read.
      if (!ReadUserData(userdata)) userdata.reset();
    } else if (line == "}") {
      break;
    } else if (line.find('{') != std::string_view::npos && CountWords(line) >= 2) {
      // Nested blocks get the same parent and group as this one; BuildModel or BuildGroup then
      // moves them under this block's model or group.
      if (Result r = SceneBlockParser(files::Lower(FirstWord(line)), parent, group)) nested.push_back(std::move(r));
    }
  }
  --depth_;
  // The nested results are taken from the last block to the first.
  std::reverse(nested.begin(), nested.end());

  Result result;
  // Kinds other than group, model and terrain are read and dropped; a terrain gives no result.
  if (kind == "group") {
    result = BuildGroup(nested, group);
  } else if (kind == "model") {
    result = BuildModel(keys, std::move(userdata), nested, parent, group);
  } else if (kind == "terrain") {
    BuildTerrain(keys, parent);
  }
  Collector::Collect();
  return result;
}

void SceneReader::SkipBlock() {
  std::optional<std::vector<std::uint8_t>> ignored;
  // Key lines are passed over, and user data records are consumed so that their bytes are not read
  // as lines.
  for (long open = 1; open > 0 && !text_.AtEnd();) {
    const std::string raw = text_.NextLine();
    const std::string_view line = Trim(raw);
    if (line.find('=') != std::string_view::npos) continue;
    if (files::Lower(line) == "userdata:") {
      ReadUserData(ignored);
    } else if (line == "}") {
      --open;
    } else if (line.find('{') != std::string_view::npos && CountWords(line) >= 2) {
      ++open;
    }
  }
}

bool SceneReader::ReadUserData(std::optional<std::vector<std::uint8_t>>& userdata) {
  std::vector<std::uint8_t> bytes;
  std::int64_t length = 0;
  switch (text_.ReadRecord(bytes, length)) {
    case SceneText::Record::kRead:
      // An empty record counts as no user data but still succeeds.
      if (bytes.empty()) {
        userdata.reset();
      } else {
        userdata = std::move(bytes);
      }
      return true;
    case SceneText::Record::kNegative:
      log::Warning(Where() + "user data length " + std::to_string(length) + " is negative; the user data is skipped.");
      return false;
    case SceneText::Record::kPastEnd:
      break;
  }
  // A negative length here means the file ended inside the length itself.
  if (length < 0) {
    log::Warning(Where() + "the file ends inside a user data length; the user data is skipped.");
  } else {
    log::Warning(Where() + "user data of " + std::to_string(length) +
                 " bytes runs past the end of the file; the user data is skipped and the file ends there.");
  }
  return false;
}

// ---- groups and models -------------------------------------------------------------

SceneReader::Result SceneReader::BuildGroup(const std::vector<Result>& nested, TGroup* group) {
  // The new group is made in the enclosing group, and every nested model and group still valid
  // moves into it.
  Ref<TGroup> g = scene::CreateGroup(group);
  for (const Result& r : nested) {
    if (r.entity && r.entity->valid) r.entity->SetGroup(g.get(), 1);
    if (r.group && r.group->valid && r.group != g) r.group->SetGroup(g.get());
  }
  return {nullptr, g};
}

SceneReader::Result SceneReader::BuildModel(const Keys& keys, std::optional<std::vector<std::uint8_t>> userdata,
                                            const std::vector<Result>& nested, TEntity* parent, TGroup* group) {
  const std::string& path = KeyValue(keys, "path");
  const std::string& position = KeyValue(keys, "position");
  const std::string& rotation = KeyValue(keys, "rotation");
  const std::string& scale = KeyValue(keys, "scale");
  // Missing keys give zero position and rotation and unit scale, so the load matrix is neutral for
  // them.
  TVec3 p = PlacementOf(position, {0, 0, 0});
  TVec3 r = PlacementOf(rotation, {0, 0, 0});
  const TVec3 s = PlacementOf(scale, {1, 1, 1});
  const TMat4 matrix = TMat4::FromTransRotScale(p, r.ToQuat(), s);
  Ref<TModel> m = LoadModel("abstract::" + files::NameOf(path), nullptr, &matrix);
  if (!m) {
    log::Warning("Failed to load model \"" + path + "\".");
    return {};
  }
  if (parent && parent->valid) m->SetParent(parent, 0);
  // Only keys with three or more parts are set again as the local placement after parenting; "1,2"
  // affects only the load matrix.
  if (SetsPlacement(position)) m->SetPosition(PlacementOf(position, {}), 0);
  if (SetsPlacement(rotation)) m->SetRotation(PlacementOf(rotation, {}), 0);
  if (SetsPlacement(scale)) m->SetScale(PlacementOf(scale, {}));
  for (const Result& n : nested)
    if (n.entity && n.entity->valid && n.entity.get() != m.get()) n.entity->SetParent(m.get(), 0);
  m->LockKeys();
  for (const auto& [key, value] : keys) {
    // Only keys that began with a quote become entity keys: "Name"="Box" sets name to Box, because
    // the key was lowercased.
    if (key.empty() || key.front() != '"') continue;
    std::string name = key;
    std::erase(name, '"');
    m->SetKey(name, value);
  }
  m->UnlockKeys();
  m->SetGroup(group, 0);
  // A later model with the same id replaces the earlier one.
  if (const auto id = keys.find("id"); id != keys.end()) ids_[id->second] = m;
  TEntityInfo info;
  info.entity = m;
  info.userdata = std::move(userdata);
  // The target ids come from "target0", "target1" and so on; a missing key leaves an empty id.
  for (std::size_t i = 0; i < info.targetid.size(); ++i)
    info.targetid[i] = KeyValue(keys, "target" + std::to_string(i));
  records_.push_back(std::move(info));
  m->Fix();
  return {m, nullptr};
}

// ---- after the whole file ----------------------------------------------------------

void SceneReader::LinkTargets() {
  for (const TEntityInfo& info : records_) {
    // Empty ids and ids that no model declared are skipped.
    for (int i = 0; i < 16; ++i) {
      const std::string& id = info.targetid[static_cast<std::size_t>(i)];
      if (id.empty()) continue;
      const auto it = ids_.find(id);
      if (it == ids_.end()) continue;
      // A class script's SetTarget hook may have freed either of them.
      if (info.entity->valid && it->second->valid) info.entity->SetTarget(it->second.get(), i);
    }
  }
}

void SceneReader::RunLoadHooks() {
  // Without the engine's Lua state no Load hook runs, and the user data goes when Read clears the
  // records.
  if (!script::EngineLuaState()) return;
  for (const TEntityInfo& info : records_) {
    if (!info.userdata || !info.entity->valid) continue;
    // Each model gets its own memory stream over its bytes, wrapped as a Lua stream and passed as
    // the only argument to Load.
    Ref<Stream> bytes = New<MemoryStream>(*info.userdata);
    Ref<script::TLuaStream> stream = New<script::TLuaStream>(bytes);
    const script::HookArg args[] = {script::HookArg::Of(stream.get())};
    script::CallTableMethod("objecttable", info.entity.get(), "Load", args);
  }
}

}  // namespace scenefile

// ---- the command -------------------------------------------------------------------

Ref<TPivot> LoadScene(const std::string& path) {
  Ref<Stream> s = streams::OpenRead(path);
  // A file that does not open gives null without a warning, while a read error gives a warning and
  // null.
  if (!s) return nullptr;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = s->ReadAll();
  } catch (const StreamError& e) {
    log::Warning("Scene \"" + path + "\" could not be read: " + std::string(e.what()));
    return nullptr;
  }
  s->Close();
  scenefile::SceneReader reader(path, std::move(bytes));
  // A wrong header gives null with no message.
  if (!reader.ReadHeader()) return nullptr;
  return reader.Read();
}

}  // namespace engine
