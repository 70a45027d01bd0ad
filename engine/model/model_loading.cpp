// LoadModel: reading a model file set into a template, and the commands
// that read a model's template.
#include <set>
#include <vector>

#include "engine/core/abstract_path.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/path_text.h"
#include "engine/core/stream.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_loading.h"
#include "engine/model/model_commands.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

std::string Trim(const std::string& s) {
  const char* blanks = " \t\r\n\v\f";
  const auto first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The file's 8-bit lines: each ends at a line feed, a zero byte or the end;
// carriage returns are dropped.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  Ref<Stream> s = streams::OpenRead(path);
  if (!s) return lines;
  const std::vector<std::uint8_t> bytes = s->ReadAll();
  s->Close();
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c == '\n' || c == '\0') {
      lines.push_back(std::move(line));
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// The key file: "key = value" lines; quotes are dropped, keys are lower case,
// text after a second "=" is dropped and the key "class" is not taken.
void ReadKeyFile(TModelRef& ref, const std::string& path) {
  for (std::string line : ReadLines(path)) {
    std::erase(line, '"');
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const auto end = line.find('=', eq + 1);
    const std::string key = LowerKey(Trim(line.substr(0, eq)));
    const std::string value = Trim(line.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1));
    if (key.empty() || key == "class") continue;
    ref.keys[key] = value;
  }
}

// The class script, when a ".lua" file is there (a ".luac" file alone is
// not loaded here; ResetLua called by a script takes it).
void ReadScriptFile(TModelRef& ref, const std::string& path) {
  Ref<Stream> s = streams::OpenRead(path);
  if (!s) return;
  const std::vector<std::uint8_t> bytes = s->ReadAll();
  s->Close();
  ref.scriptsource.assign(bytes.begin(), bytes.end());
  ref.ResetLua();
}

// Each shape-file problem is told once per path, not at every load.
void WarnOnce(const std::string& path, const std::string& text) {
  static auto* warned = new std::set<std::string>;
  if (warned->insert(path).second) log::Warning(text);
}

// A model without a readable shape file gets one built from its coarsest
// level. It is written beside the model when nothing is there; a shape file
// that is there but does not read (another physics layer's format, a
// damaged file) is left as it is, and so is a place that cannot be written
// (an archive, a read-only folder): the shape then lives in memory only.
void ProvideShape(TModelRef& ref, const std::string& phy) {
  ref.shape = ref.BuildShape();
  if (!ref.shape) return;  // no physics library
  if (TModelRef::FileExists(phy)) {
    WarnOnce(phy, "Shape file \"" + phy + "\" could not be read; it is kept, and the shape is built from the model.");
    return;
  }
  int saved = 0;
  try {
    saved = ref.shape->Save(phy);
  } catch (const StreamError&) {
    saved = 0;
  }
  if (!saved) WarnOnce(phy, "Failed to save body \"" + phy + "\".");
}

// Makes a world current for a scope and puts the one before back.
class CurrentWorldScope {
 public:
  explicit CurrentWorldScope(TWorld* w) : before_(TWorld::Current()) { TWorld::SetCurrent(w); }
  ~CurrentWorldScope() { TWorld::SetCurrent(before_.get()); }
  CurrentWorldScope(const CurrentWorldScope&) = delete;
  CurrentWorldScope& operator=(const CurrentWorldScope&) = delete;

 private:
  Ref<TWorld> before_;
};

// A level file loaded as a copy in the mesh loading world; null when it
// does not load.
Ref<TMesh> LoadLevel(const std::string& file, int level) {
  TWorld* loading = MeshLoadingWorld();
  if (!loading) return nullptr;
  CurrentWorldScope scope(loading);
  return LoadMesh(file, nullptr, level == 0 ? 0 : kLoadMeshQuiet);
}

}  // namespace

Ref<TModel> LoadModel(const std::string& url, TEntity* parent, const TMat4* matrix) {
  Ref<TEntity> holdParent(parent);
  const std::string path = paths::AbstractPath(url);
  if (path.empty()) {
    log::Warning("Failed to load model \"" + url + "\": Path not found.");
    return nullptr;
  }
  if (TModelRef* found = TModelRef::Find(path); found && found->instancecount > 0)
    return Ref<TModelRef>(found)->Instance(parent, matrix);

  log::Print("Loading model \"" + path + "\"...");
  const std::string base = files::WithoutExtension(path);
  const std::string extension = files::ExtensionOf(path);
  Ref<TModelRef> ref;
  // An instance shows at most eight levels, and eight distances choose
  // among them: further level files would never be shown, so none is read.
  for (int i = 0; i < TModel::kLevelSlots; ++i) {
    std::string file = path;
    if (i > 0) {
      file = base + "lod" + std::to_string(i) + (extension.empty() ? "" : "." + extension);
      // A missing level file ends the levels without a word, wherever the
      // model lies (an archive entry resolves without being there).
      if (!TModelRef::FileExists(file)) break;
    }
    Ref<TMesh> mesh = LoadLevel(file, i);
    if (!mesh) break;
    if (i == 0) {
      ref = New<TModelRef>();
      ref->path = path;
      ref->EnterNameMap();
      ref->prefix = LowerKey(files::StemOf(path)) + "_";
      ref->shape = LoadShape(base + ".phy");
      const std::string folder = files::FolderOf(path);
      ReadKeyFile(*ref, (folder.empty() ? "" : folder + "/") + files::StemOf(path) + ".ini");
      ReadScriptFile(*ref, base + ".lua");
    }
    ref->AddLODEntity(mesh.get());
    mesh->meshlink.Remove();
    mesh->Hide();
  }
  if (!ref) {
    log::Warning("Failed to load model.");
    return nullptr;
  }
  if (!ref->shape) ProvideShape(*ref, base + ".phy");
  return ref->Instance(parent, matrix);
}

TModelRef* FindModelReference(const std::string& path) { return TModelRef::Find(paths::AbstractPath(path)); }

int SetModelLODDistance(TModel& model, float distance, int level) {
  model.SetLODDistance(distance, level);
  return 0;
}

std::string ModelName(const TModel& model) {
  if (!model.path.empty() || !model.modelref) return model.path;
  return model.modelref->path;
}

int CountModelLODEntities(const TModel& model) { return model.modelref ? model.modelref->LOD_count : 0; }

TEntity* GetModelLODEntity(const TModel& model, int level) {
  if (!model.modelref || level < 0 || level >= model.modelref->LOD_count) return nullptr;
  return model.modelref->LODEntity[static_cast<std::size_t>(level)].get();
}

}  // namespace engine
