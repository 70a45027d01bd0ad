/*
 * Registers the texture classes with the class registry and sets up the texture loaders by file
 * extension, doing so only on the first call.
 */
#include "engine/texture/module.h"

#include "engine/core/class_registry.h"
#include "engine/core/startup.h"
#include "engine/texture/dds_info.h"
#include "engine/texture/pixmap.h"
#include "engine/texture/texture.h"
#include "engine/texture/texture_loader.h"

namespace engine::textures {

void InitModule() {
  // Later calls return here, so classes and loaders are registered once.
  if (!startup::Once("texture")) return;
  for (const ClassInfo* c : {&TDDSTextureLoader::StaticClass(), &IDDSInfo::StaticClass(),
                             &TRAWTextureLoader::StaticClass(), &TTextureLoader::StaticClass(),
                             &TTexture::StaticClass(), &TTextureReference::StaticClass(), &TPixmap::StaticClass()})
    class_registry::Register(*c);
  // The texture loaders by extension; one raw loader serves all three.
  auto& textures = TTextureLoader::Registry();
  auto dds = New<TDDSTextureLoader>();
  dds->extension = "dds";
  textures.Register("dds", dds.get());
  auto raw = New<TRAWTextureLoader>();
  raw->extension = "raw";
  // All three extensions share the same loader object, whose extension field still reads "raw".
  for (const char* ext : {"raw", "r16", "r32"}) textures.Register(ext, raw.get());
}

}  // namespace engine::textures
