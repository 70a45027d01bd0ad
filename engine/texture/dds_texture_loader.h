// TDDSTextureLoader: the texture loader of "dds" files (DXT1, DXT3, DXT5,
// uncompressed 24- and 32-bit, 2D or cube maps, with their mip chains).
#pragma once

#include <string>

#include "engine/texture/texture_loader.h"

namespace engine {

class TDDSTextureLoader : public TTextureLoader {
  ENGINE_CLASS(TDDSTextureLoader)
 public:
  Ref<TTextureReference> Load(const std::string& path) override;
};

// Reads a DDS file into a new texture reference; null when the file cannot
// be opened or is not a DDS file this engine reads (wrong magic, too large,
// volume texture, 2D image one pixel high, other FourCC, missing cube face,
// data shorter than its header announces). Logs nothing.
Ref<TTextureReference> LoadTextureDDS(const std::string& path);

}  // namespace engine
