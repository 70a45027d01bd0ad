// The texture loaders. TTextureLoader reads one kind of texture file;
// loaders are registered by extension in its registry, and LoadTexture picks
// one by the extension of the resolved path. The engine's loaders are
// TDDSTextureLoader ("dds") and TRAWTextureLoader ("raw", "r16", "r32").
#pragma once

#include <string>

#include "engine/core/class_registry.h"
#include "engine/core/loader_registry.h"
#include "engine/texture/texture_reference.h"

namespace engine {

// Load and Registry() come from AssetLoader.
class TTextureLoader : public AssetLoader<TTextureLoader, TTextureReference> {
  ENGINE_CLASS(TTextureLoader)
};

// DDS files: DXT1, DXT3, DXT5, uncompressed 24- and 32-bit, 2D or cube maps,
// with their mip chains.
class TDDSTextureLoader : public TTextureLoader {
  ENGINE_CLASS(TDDSTextureLoader)
 public:
  Ref<TTextureReference> Load(const std::string& path) override;
};

// Headerless square height files: "raw" and "r16" hold unsigned 16-bit
// samples, "r32" 32-bit floats, both little-endian, row after row.
class TRAWTextureLoader : public TTextureLoader {
  ENGINE_CLASS(TRAWTextureLoader)
 public:
  Ref<TTextureReference> Load(const std::string& path) override;
};

// Reads a DDS file into a new texture reference; null when the file cannot
// be opened or is not a DDS file this engine reads (wrong magic, too large,
// volume texture, 2D image one pixel high, other FourCC, missing cube face,
// data shorter than its header announces). Logs nothing.
Ref<TTextureReference> LoadTextureDDS(const std::string& path);

// Reads a raw height file into a new one-channel float texture; null when it
// cannot be opened, is empty, is not a whole square of samples or is larger
// than the card takes. Logs nothing.
Ref<TTextureReference> LoadTextureRAW(const std::string& path);

}  // namespace engine
