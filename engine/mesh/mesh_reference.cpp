/*
 * Keeps one TMeshReference per loaded mesh file in a process-wide name map, and counts how many
 * references exist. CreateMeshReference makes a reference with its master tree and the file's
 * modification time and enters it in the map; Find looks it up again. Instance hands out a copy of
 * the master that carries the reference and adds one to instancecount. ReleaseMeshReference takes
 * one away, and at zero or below Free removes the map entry and frees the master. ForgetAll swaps
 * the map for an empty one, which releases every entry at once.
 */
#include "engine/mesh/mesh_reference.h"

#include <sys/stat.h>

#include <utility>

#include "engine/core/file_lookup.h"
#include "engine/core/log.h"
#include "engine/core/shared_name_map.h"
#include "engine/mesh/mesh.h"

namespace engine {

namespace {

SharedNameMap<TMeshReference>& NameMap() {
  // Allocated and never deleted, so the map is never destroyed during static destruction at exit.
  static auto* map = new SharedNameMap<TMeshReference>;  // lives for the whole process
  return *map;
}

// Raised by each constructor and lowered by each destructor; LiveCount reports it.
int liveReferences = 0;

// Modification time in seconds of a plain file; 0 for anything else.
int FileTime(const std::string& path) {
  // A path with a protocol, as inside an archive, has no file on disk to stat, so its time is 0.
  if (path.find("::") != std::string::npos) return 0;
  const auto real = files::Resolve(path);
  struct stat st {};
  if (!real || stat(real->c_str(), &st) != 0) return 0;
  return static_cast<int>(st.st_mtime);
}

}  // namespace

const ClassInfo& TMeshReference::StaticClass() {
  return DescribeClass<TMeshReference, Object>("TMeshReference");
}

TMeshReference::TMeshReference() { ++liveReferences; }

TMeshReference::~TMeshReference() {
  log::Print("Deleting mesh reference \"" + path + "\"");
  --liveReferences;
}

TMeshReference* TMeshReference::Find(const std::string& path) { return NameMap().Find(files::Lower(path)); }

Ref<TMesh> TMeshReference::Instance(TEntity* parent) {
  // Keeps this reference alive through the copy, even if a step of copying drops every other hold
  // on it.
  Ref<TMeshReference> hold(this);
  // Once the master is gone or freed, loads of this reference give null instead of a copy.
  if (!mesh || !mesh->valid) return nullptr;
  Ref<TEntity> copy = mesh->Copy(1);
  Ref<TMesh> instance(static_cast<TMesh*>(copy.get()));
  instance->reference = this;
  // Counted here so that ReleaseMeshReference, when the copy is freed, balances it.
  ++instancecount;
  if (parent) instance->SetParent(parent, 0);
  return instance;
}

void TMeshReference::Free() {
  Ref<TMeshReference> hold(this);
  // EraseIfHolds leaves the entry alone when another reference now sits under the same path.
  if (!path.empty()) NameMap().EraseIfHolds(path, this);
  if (mesh) {
    // Moving the master out empties `mesh` first, so a second or reentrant Free finds nothing left
    // to free.
    Ref<TMesh> master = std::move(mesh);
    if (master->valid) master->Free();
  }
}

int TMeshReference::LiveCount() { return liveReferences; }
int TMeshReference::MappedCount() { return static_cast<int>(NameMap().Size()); }

void TMeshReference::ForgetAll() {
  SharedNameMap<TMeshReference> emptied;
  // The old entries are released when `emptied` leaves scope, by which time NameMap is already
  // empty.
  std::swap(NameMap(), emptied);
}

Ref<TMeshReference> CreateMeshReference(TMesh& mesh, const std::string& path) {
  auto ref = New<TMeshReference>();
  ref->mesh = &mesh;
  ref->path = path;
  ref->time = FileTime(path);
  // Inserted under the path as given, while Find lower-cases the path it looks up.
  NameMap().Insert(path, ref.get());
  return ref;
}

void RetainMeshReference(TMeshReference& reference) { ++reference.instancecount; }

void ReleaseMeshReference(TMeshReference& reference) {
  // Free may drop the map's hold, which can be the last one.
  Ref<TMeshReference> hold(&reference);
  // At or below zero, so releases that outnumber retains still free the reference.
  if (--reference.instancecount <= 0) reference.Free();
}

std::string MeshReferencePath(const TMeshReference& reference) { return reference.path; }

}  // namespace engine
