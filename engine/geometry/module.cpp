/*
 * Starts the geometry subsystem once. Shaders and materials come first, then the array, mesh,
 * animation, bone and texture classes are registered. Texture loaders are installed by file
 * extension, and mesh loading and the model commands are started last.
 */
#include "engine/geometry/module.h"

#include "engine/core/class_registry.h"
#include "engine/core/startup.h"
#include "engine/geometry/animation.h"
#include "engine/geometry/bone.h"
#include "engine/geometry/dds_info.h"
#include "engine/geometry/element_array.h"
#include "engine/geometry/mesh.h"
#include "engine/geometry/mesh_loading.h"
#include "engine/geometry/model_commands.h"
#include "engine/geometry/surface.h"
#include "engine/geometry/vertex_array.h"
#include "engine/geometry/dds_texture_loader.h"
#include "engine/geometry/pixmap.h"
#include "engine/geometry/raw_texture_loader.h"
#include "engine/geometry/texture.h"
#include "engine/geometry/shader_material_module.h"

namespace engine::geometry {

void InitModule() {
  // startup::Once lets only the first call through; later calls return at once.
  if (!startup::Once("geometry")) return;
  InitShadersAndMaterials();
  for (const ClassInfo* c : {&TVertexArray::StaticClass(), &TElementArray::StaticClass(), &TSurface::StaticClass(),
                             &TMesh::StaticClass()})
    class_registry::Register(*c);
  for (const ClassInfo* c : {&TAnimation::StaticClass(), &TSequence::StaticClass(), &TBone::StaticClass()})
    class_registry::Register(*c);
  for (const ClassInfo* c : {&TDDSTextureLoader::StaticClass(), &IDDSInfo::StaticClass(),
                             &TRAWTextureLoader::StaticClass(), &TTextureLoader::StaticClass(),
                             &TTexture::StaticClass(), &TTextureReference::StaticClass(), &TPixmap::StaticClass()})
    class_registry::Register(*c);

  // The texture loaders by extension; one raw loader serves all three.
  auto& textures = TTextureLoader::Registry();
  // One loader instance per format; the registry is given the raw pointer from get().
  auto dds = New<TDDSTextureLoader>();
  dds->extension = "dds";
  textures.Register("dds", dds.get());
  auto raw = New<TRAWTextureLoader>();
  raw->extension = "raw";
  // The single raw loader is registered under all three extensions, while its own extension field
  // stays "raw".
  for (const char* ext : {"raw", "r16", "r32"}) textures.Register(ext, raw.get());
  InitMeshLoading();

  models::InitModels();
}

}  // namespace engine::geometry
