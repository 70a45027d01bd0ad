// TModelRef: the model name map, instancing, the shape built from the
// coarsest level, freeing, and loading the class script.
#include "engine/model/model_ref.h"

#include <algorithm>
#include <map>

#include "engine/core/log.h"
#include "engine/core/path_text.h"
#include "engine/core/underway.h"
#include "engine/core/stream.h"
#include "engine/mesh/mesh.h"
#include "engine/model/model.h"
#include "engine/physics/physics_binding.h"
#include "engine/physics/shape_world.h"
#include "engine/scene/world.h"
#include "engine/script/model_hook_call.h"
#include "engine/surface/surface.h"

namespace engine {

const ClassInfo& TModelRef::StaticClass() { return DescribeClass<TModelRef, Object>("TModelRef"); }

namespace {

// Resolved path -> template. The entries do not own: a template takes
// itself out when it is freed or reclaimed.
std::map<std::string, TModelRef*>& NameMap() {
  // Allocated once and never destroyed, so a template destroyed late in shutdown can still call
  // Unmap on a live map.
  static auto* m = new std::map<std::string, TModelRef*>;
  return *m;
}

void Unmap(const TModelRef* ref) {
  auto& map = NameMap();
  auto it = map.find(ref->path);
  // An entry is erased only when it points at this template. A newer template that EnterNameMap
  // put under the same path stays mapped.
  if (it != map.end() && it->second == ref) map.erase(it);
}

// Adds every surface of the mesh and of the meshes below it to the tree,
// each with its mesh's global matrix.
void AddTreeToShape(TEntity& e, TShape& shape) {
  // Only meshes contribute surfaces. Other entities are still searched for mesh children below
  // them.
  if (auto* mesh = dynamic_cast<TMesh*>(&e))
    for (const Ref<TSurface>& s : mesh->surfaces_)
      if (s) s->AddToShape(shape, &mesh->mat);
  for (auto& kid : e.kids->Items<TEntity>()) AddTreeToShape(*kid, shape);
}

}  // namespace

TModelRef::TModelRef() : instances(NewList()) {}

TModelRef::~TModelRef() {
  log::Print("Deleting model reference \"" + path + "\".");
  // Destroying a template also removes it from the name map, so Find never returns it afterwards.
  Unmap(this);
}

// Takes an already resolved path and does no path resolution itself. Returns null when the path is
// absent.
TModelRef* TModelRef::Find(const std::string& path) {
  auto& map = NameMap();
  auto it = map.find(path);
  return it == map.end() ? nullptr : it->second;
}

// Overwrites any earlier template under the same path.
void TModelRef::EnterNameMap() { NameMap()[path] = this; }

// An empty path counts as missing without trying to open anything.
int TModelRef::FileExists(const std::string& path) {
  if (path.empty()) return 0;
  Ref<Stream> s = streams::OpenRead(path);
  if (!s) return 0;
  s->Close();
  return 1;
}

int TModelRef::AddLODEntity(TEntity* entity) {
  // Once LOD_count reaches seven, the entity is not stored. The result is 0 in both cases.
  if (LOD_count >= kLevelSlots - 1) return 0;
  LODEntity[static_cast<std::size_t>(LOD_count)] = Ref<TEntity>(entity);
  ++LOD_count;
  return 0;
}

// Null when there is no shape world or no tree collision can be created. With LOD_count 0 the tree
// is built empty.
Ref<TShape> TModelRef::BuildShape() {
  NewtonWorld* w = shapes::World();
  if (!w) return nullptr;
  NewtonCollision* tree = physics::NewtonCreateTreeCollision(w, 0);
  if (!tree) return nullptr;
  Ref<TModelRef> hold(this);
  auto s = New<TShape>();
  s->Adopt(tree);
  physics::NewtonTreeCollisionBeginBuild(tree);
  // Only the last level is used, the coarsest, together with its children.
  if (LOD_count > 0)
    if (Ref<TEntity> last = LODEntity[static_cast<std::size_t>(LOD_count - 1)]) AddTreeToShape(*last, *s);
  physics::NewtonTreeCollisionEndBuild(tree, 0);
  s->MakeUnique();
  return s;
}

// Sets the model on the entity and, recursively, on all its descendants. A null model clears it.
void TModelRef::SetEntityModel(TEntity& entity, TModel* model) {
  entity.model = Ref<TEntity>(model);
  for (auto& kid : entity.kids->Items<TEntity>()) SetEntityModel(*kid, model);
}

// ---- instances ---------------------------------------------------------------

Ref<TModel> TModelRef::Instance(TEntity* parent, const TMat4* matrix) {
  Ref<TModelRef> hold(this);
  // The model joins instances before InstanceTo runs, so a ResetLua triggered during creation
  // already sees it.
  Ref<TModel> m = New<TModel>();
  m->instancelink = instances->AddLast(m.get());
  InstanceTo(*m, matrix);
  // The parent is attached last, after levels, body, script object and keys are in place.
  if (parent) m->SetParent(parent, 0);
  return m;
}

int TModelRef::InstanceTo(TModel& model, const TMat4* matrix) {
  Ref<TModelRef> hold(this);
  Ref<TModel> keep(&model);
  // An instance has eight level slots; a template filled by hand past them
  // shows its first eight.
  const int count = std::min(LOD_count, TModel::kLevelSlots);
  for (int i = 0; i < count; ++i) {
    const Ref<TEntity>& source = LODEntity[static_cast<std::size_t>(i)];
    if (!source) continue;
    Ref<TEntity> level = source->Copy(1);
    model.LODEntity[static_cast<std::size_t>(i)] = level;
    // For example, with LOD_count 3, levels 0 and 1 are copied and hidden without a parent. Level
    // 2 is attached, shown and made current.
    if (i == count - 1) {
      level->SetParent(&model, 0);
      level->Show();
      model.currentLODEntity = level;
    } else {
      level->Hide();
    }
    // After attaching, which clears the attached entity's own link.
    SetEntityModel(*level, &model);
  }

  // A positive instancecount lets LoadModel reuse this template instead of reading the files
  // again.
  ++instancecount;
  model.modelref = Ref<TModelRef>(this);
  // Every instance shares the template's shape object.
  model.shape = shape;
  model.CreateNewtonBody(shape.get());

  if (matrix) {
    // A hook that fails while the matrix is set does not switch itself off.
    const int flags = scriptflags;
    model.SetMatrix(*matrix);
    scriptflags = flags;
  }

  // The class table's CreateObject receives the new model, before any keys are set.
  const script::HookArg args[] = {script::HookArg::Of(&model)};
  script::CallTableMethod("classtable", this, "CreateObject", args);

  // Iterating over a copy keeps the loop intact if a SetKey hook changes the template's keys.
  const std::map<std::string, std::string> given = keys;
  for (const auto& [key, value] : given) model.SetKey(key, value);
  return 0;
}

// ---- freeing -------------------------------------------------------------------

int TModelRef::Free() {
  // A Free reached again while freeing is under way returns at once.
  if (freeing) return 0;
  Ref<TModelRef> hold(this);
  Underway underway(freeing);
  for (auto& level : LODEntity)
    if (Ref<TEntity> e = std::move(level)) e->Free();
  FreeClass();
  // With LOD_count 0 and the name map entry removed, LoadModel can no longer find this template or
  // reuse its levels.
  LOD_count = 0;
  Unmap(this);
  return 0;
}

// ---- the class script ------------------------------------------------------------

int TModelRef::FreeClass() {
  script::CallTableMethod("classtable", this, "Free");
  return 0;
}

// Turns every hook bit back on, then loads the script. The ".lua" file wins over ".luac"; with
// neither, the script name is empty.
int TModelRef::ResetLua() {
  Ref<TModelRef> hold(this);
  scriptflags = kAllModelHooks;
  const std::string base = files::WithoutExtension(path);
  std::string script;
  if (FileExists(base + ".lua"))
    script = base + ".lua";
  else if (FileExists(base + ".luac"))
    script = base + ".luac";
  // On a reload, the previous class is freed before the new one is created.
  if (everreset) FreeClass();
  log::Print("Loading script \"" + script + "\"...");
  // For a model "crate.gmf" the prefix is "crate_", so the script is compiled into the global
  // "crate_CreateClass". That global is then called with the template.
  const std::string global = prefix + "CreateClass";
  if (script::CompileToGlobal(script, global)) script::CallGlobalHook(global, this);
  everreset = 1;

  // Each instance that has a world and is valid is put back on whichever of the world's two update
  // lists it is missing from.
  for (auto& m : instances->Items<TModel>()) {
    TWorld* w = m->world.get();
    if (!w || !m->valid) continue;
    if (!m->modelupdatelink.Linked()) m->modelupdatelink = w->updatemodels->AddLast(m.get());
    if (!m->modelupdatephysicslink.Linked()) m->modelupdatephysicslink = w->updatephysicsmodels->AddLast(m.get());
  }
  return 0;
}

}  // namespace engine
