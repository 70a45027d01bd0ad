/*
 * Loads headerless square height files as one-channel float GL textures. The extension picks
 * 4-byte float samples ("r32") or 2-byte unsigned samples (any other). The file size must be an
 * exact square of samples no wider than the card allows. The whole file is read into memory and
 * uploaded in one glTexImage2D call with mipmapping switched off, and TRAWTextureLoader::Load only
 * forwards to LoadTextureRAW.
 */
#include "engine/texture/raw_texture_loader.h"

#include <GL/glew.h>

#include <cmath>
#include <vector>

#include "engine/platform/glcaps.h"
#include "engine/core/stream.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/texture_commands.h"

namespace engine {
namespace {

// The largest whole number whose square is at most n.
std::int64_t SquareRoot(std::int64_t n) {
  // The double square root can be off by one for large n; the two loops step it to the exact
  // floor, e.g. n = 16 gives 4 and n = 17 gives 4.
  auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
  while (r > 0 && r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

}  // namespace

const ClassInfo& TRAWTextureLoader::StaticClass() {
  return DescribeClass<TRAWTextureLoader, TTextureLoader>("TRAWTextureLoader", [](auto&) {});
}

Ref<TTextureReference> TRAWTextureLoader::Load(const std::string& path) { return LoadTextureRAW(path); }

Ref<TTextureReference> LoadTextureRAW(const std::string& path) {
  const int bytes = LowerExtension(path) == "r32" ? 4 : 2;
  Ref<Stream> stream = streams::OpenRead(path);
  if (!stream) return nullptr;
  const std::int64_t size = stream->Size();
  // Example: a 2097152-byte ".raw" file holds 1048576 samples, so the side is 1024 and 1024 * 1024
  // * 2 matches the size; a 2097154-byte file also gives 1024 but fails the check below.
  const std::int64_t side = size > 0 ? SquareRoot(size / bytes) : 0;
  if (side == 0 || side * side * bytes != size) return nullptr;
  const int maxSize = GLMaxTextureSize();
  if (maxSize > 0 && side > maxSize) return nullptr;
  std::vector<std::uint8_t> data;
  try {
    data = stream->ReadAll();
  } catch (const StreamError&) {
    return nullptr;
  }
  stream->Close();
  if (static_cast<std::int64_t>(data.size()) != size) return nullptr;

  auto ref = New<TTextureReference>();
  ref->name = path;
  ref->_width = ref->_height = static_cast<int>(side);
  ref->filter = 2;
  if (GLVendorId() == glcaps::kNvidia)
    ref->format = TextureShaderModel() == 4 ? GL_LUMINANCE16F_ARB : GL_RGBA32F_ARB;
  else
    ref->format = GL_LUMINANCE32F_ARB;
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(ref->_index));
  {
    PixelStoreScope store;
    glTexImage2D(GL_TEXTURE_2D, 0, ref->format, ref->_width, ref->_height, 0, GL_LUMINANCE,
                 bytes == 2 ? GL_UNSIGNED_SHORT : GL_FLOAT, data.data());
  }
  // Only level 0 is defined, so capping the level range keeps the texture complete without
  // mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  return ref;
}

}  // namespace engine
