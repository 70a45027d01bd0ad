/*
 * Defines the base loader class and two loaders, one for DDS files and one for raw height files.
 * Each reads the whole file from a stream, checks it, creates a TTextureReference and uploads
 * pixels to the GL texture named by the reference's _index, leaving it bound on the active unit.
 * For DDS, header parsing and the choice of levels and sizes come from IDDSInfo and PlanDDS; this
 * code checks the magic and S3TC support and issues one upload per planned face and level. A
 * stream error or a short read gives null.
 */
#include "engine/texture/texture_loader.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/stream.h"
#include "engine/platform/glcaps.h"
#include "engine/texture/dds_info.h"
#include "engine/texture/dds_layout.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/texture_commands.h"

namespace engine {

const ClassInfo& TTextureLoader::StaticClass() {
  return DescribeClass<TTextureLoader, Object>("TTextureLoader");
}

// The DDS loader.

const ClassInfo& TDDSTextureLoader::StaticClass() {
  return DescribeClass<TDDSTextureLoader, TTextureLoader>("TDDSTextureLoader");
}

Ref<TTextureReference> TDDSTextureLoader::Load(const std::string& path) { return LoadTextureDDS(path); }

Ref<TTextureReference> LoadTextureDDS(const std::string& path) {
  Ref<Stream> stream = streams::OpenRead(path);
  if (!stream) return nullptr;
  std::vector<std::uint8_t> file;
  try {
    // Files under 4 bytes are refused before any read; the catch also covers a Size that throws.
    if (stream->Size() < 4) return nullptr;
    file = stream->ReadAll();
  } catch (const StreamError&) {
    return nullptr;
  }
  stream->Close();
  // The file must hold a whole header and begin with the four bytes "DDS ".
  if (file.size() < kDDSHeaderBytes || std::memcmp(file.data(), "DDS ", 4) != 0) return nullptr;

  auto info = New<IDDSInfo>();
  info->Read(file.data() + 4);
  const std::uint8_t* data = file.data() + kDDSHeaderBytes;
  const std::size_t dataLength = file.size() - kDDSHeaderBytes;
  DDSPlan plan;
  // PlanDDS gets the data length, the texture quality (mip levels to drop) and the card's maximum
  // size; false rejects the file.
  if (!PlanDDS(*info, dataLength, TextureQuality(), GLMaxTextureSize(), plan)) return nullptr;
  if (plan.compressed && !GLExtensionSupported("GL_EXT_texture_compression_s3tc")) return nullptr;

  auto ref = New<TTextureReference>();
  ref->_target = static_cast<int>(plan.target);
  ref->_width = plan.width;
  ref->_height = plan.height;
  // Bound before any upload or parameter call, since those act on the bound texture.
  glBindTexture(plan.target, static_cast<GLuint>(ref->_index));
  if (plan.target == GL_TEXTURE_CUBE_MAP) {
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  {
    PixelStoreScope store;  // tight rows, byte alignment
    for (const DDSUpload& u : plan.uploads) {
      // Faces count from POSITIVE_X, e.g. face 2 maps to POSITIVE_Y.
      const GLenum target = plan.target == GL_TEXTURE_CUBE_MAP
                                ? static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + u.face)
                                : static_cast<GLenum>(GL_TEXTURE_2D);
      if (plan.compressed) {
        glCompressedTexImage2D(target, u.level, plan.internalFormat, u.width, u.height, 0,
                               static_cast<GLsizei>(u.bytes), data + u.offset);
      } else {
        glTexImage2D(target, u.level, static_cast<GLint>(plan.internalFormat), u.width, u.height, 0,
                     plan.pixelFormat, GL_UNSIGNED_BYTE, data + u.offset);
      }
    }
  }
  // A chain that stops before 1 x 1 is complete only up to its last level.
  glTexParameteri(plan.target, GL_TEXTURE_MAX_LEVEL, plan.definedLevels - 1);
  // A file with a single level gets filter 2, as raw height textures do.
  if (plan.fileLevels == 1) ref->filter = 2;
  return ref;
}

// The raw height file loader.

namespace {

// The largest whole number whose square is at most n.
std::int64_t SquareRoot(std::int64_t n) {
  // Steps the double root to the exact floor, e.g. 17 gives 4.
  auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
  while (r > 0 && r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

}  // namespace

const ClassInfo& TRAWTextureLoader::StaticClass() {
  return DescribeClass<TRAWTextureLoader, TTextureLoader>("TRAWTextureLoader");
}

Ref<TTextureReference> TRAWTextureLoader::Load(const std::string& path) { return LoadTextureRAW(path); }

Ref<TTextureReference> LoadTextureRAW(const std::string& path) {
  const int bytes = LowerExtension(path) == "r32" ? 4 : 2;
  Ref<Stream> stream = streams::OpenRead(path);
  if (!stream) return nullptr;
  const std::int64_t size = stream->Size();
  // The integer division drops a partial sample; a size of 0 or below gives side 0 and is refused.
  const std::int64_t side = size > 0 ? SquareRoot(size / bytes) : 0;
  if (side == 0 || side * side * bytes != size) return nullptr;
  const int maxSize = GLMaxTextureSize();
  // A maximum of 0 or below skips the size check.
  if (maxSize > 0 && side > maxSize) return nullptr;
  std::vector<std::uint8_t> data;
  try {
    data = stream->ReadAll();
  } catch (const StreamError&) {
    return nullptr;
  }
  stream->Close();
  // A short read is refused even when the stream reported the full size.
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
    // GL normalises unsigned short samples to 0..1 when storing them in the float format; float
    // samples go in as they are.
    glTexImage2D(GL_TEXTURE_2D, 0, ref->format, ref->_width, ref->_height, 0, GL_LUMINANCE,
                 bytes == 2 ? GL_UNSIGNED_SHORT : GL_FLOAT, data.data());
  }
  // Only level 0 exists, so capping the range keeps the texture complete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  return ref;
}

}  // namespace engine
