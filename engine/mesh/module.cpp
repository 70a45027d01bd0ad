#include "engine/mesh/module.h"

#include "engine/core/class_registry.h"
#include "engine/core/startup.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_loading.h"

namespace engine::meshes {

void InitModule() {
  if (!startup::Once("mesh")) return;
  class_registry::Register(TMesh::StaticClass());
  InitMeshLoading();
}

}  // namespace engine::meshes
