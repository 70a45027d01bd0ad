// TRAWTextureLoader: the texture loader of headerless square height files:
// "raw" and "r16" hold unsigned 16-bit samples, "r32" 32-bit floats, both
// little-endian, row after row.
#pragma once

#include <string>

#include "engine/texture/texture_loader.h"

namespace engine {

class TRAWTextureLoader : public TTextureLoader {
  ENGINE_CLASS(TRAWTextureLoader)
 public:
  Ref<TTextureReference> Load(const std::string& path) override;
};

// Reads a raw height file into a new one-channel float texture; null when it
// cannot be opened, is empty, is not a whole square of samples or is larger
// than the card takes. Logs nothing.
Ref<TTextureReference> LoadTextureRAW(const std::string& path);

}  // namespace engine
