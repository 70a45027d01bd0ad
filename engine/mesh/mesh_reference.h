// TMeshReference: one loaded mesh file. The tree read from the file (the
// master) stays in the mesh loading world; every load of the file hands out
// a copy of it, and copies share the master's surfaces. The reference counts
// the live meshes that carry it and frees the master with the last of them.
//
// The name map (resolved path to reference) holds its references, so a
// mapped reference is never reclaimed; Free takes it out.
#pragma once

#include <string>

#include "engine/core/class_registry.h"

namespace engine {

class TEntity;
class TMesh;

class TMeshReference : public Object {
  ENGINE_CLASS(TMeshReference)
 public:
  TMeshReference();
  // Logs "Deleting mesh reference" and the path.
  ~TMeshReference() override;

  std::string path;   // resolved path: the key it was inserted under
  Ref<TMesh> mesh;    // the master tree, in the mesh loading world
  int instancecount = 0;
  int time = 0;       // the file's modification time at load (seconds)

  // The map entry under the lower-cased path, or null.
  static TMeshReference* Find(const std::string& path);
  // A recursive copy of the master in the current world that carries this
  // reference, attached to the parent keeping its local transform.
  Ref<TMesh> Instance(TEntity* parent);
  // Leaves the name map (when it holds this very reference under `path`)
  // and frees the master. A second call finds nothing left to do.
  void Free();

  // References constructed and not yet reclaimed.
  static int LiveCount();
  // References in the name map.
  static int MappedCount();
  // Empties the name map (when the mesh loading world is freed at
  // EndRender, taking every master with it).
  static void ForgetAll();
};

// A new reference on a master loaded from `path`, entered in the name map
// under the path as given; `time` is the file's modification time.
Ref<TMeshReference> CreateMeshReference(TMesh& mesh, const std::string& path);

// The bookkeeping of the meshes that carry a reference: each copy adds one
// to `instancecount`; a freed copy takes one away and frees the reference
// at 0 or below.
void RetainMeshReference(TMeshReference& reference);
void ReleaseMeshReference(TMeshReference& reference);
std::string MeshReferencePath(const TMeshReference& reference);

}  // namespace engine
