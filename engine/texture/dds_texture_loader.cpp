/*
 * Loads a DDS file into a new texture reference. The whole file is read, the header decoded by
 * IDDSInfo, and PlanDDS decides target, formats and which level of which face lies where. Each
 * planned level is then uploaded with the texture bound. Any failure before the texture reference
 * is made returns null without logging.
 */
#include "engine/texture/dds_texture_loader.h"

#include <GL/glew.h>

#include <cstring>
#include <vector>

#include "engine/platform/glcaps.h"
#include "engine/core/stream.h"
#include "engine/texture/dds_info.h"
#include "engine/texture/dds_layout.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/texture_commands.h"

namespace engine {

const ClassInfo& TDDSTextureLoader::StaticClass() {
  return DescribeClass<TDDSTextureLoader, TTextureLoader>("TDDSTextureLoader", [](auto&) {});
}

Ref<TTextureReference> TDDSTextureLoader::Load(const std::string& path) { return LoadTextureDDS(path); }

Ref<TTextureReference> LoadTextureDDS(const std::string& path) {
  // An unopenable path answers null.
  Ref<Stream> stream = streams::OpenRead(path);
  if (!stream) return nullptr;
  std::vector<std::uint8_t> file;
  try {
    // Read failures are caught and answer null, like a missing file.
    if (stream->Size() < 4) return nullptr;
    file = stream->ReadAll();
  } catch (const StreamError&) {
    return nullptr;
  }
  stream->Close();
  // Needs the full 128-byte magic and header, not just the 4 bytes checked above.
  if (file.size() < kDDSHeaderBytes || std::memcmp(file.data(), "DDS ", 4) != 0) return nullptr;

  auto info = New<IDDSInfo>();
  info->Read(file.data() + 4);
  const std::uint8_t* data = file.data() + kDDSHeaderBytes;
  const std::size_t dataLength = file.size() - kDDSHeaderBytes;
  DDSPlan plan;
  // The engine's texture quality and the card's size limit shape the plan, so the same file can
  // give different level counts.
  if (!PlanDDS(*info, dataLength, TextureQuality(), GLMaxTextureSize(), plan)) return nullptr;
  // Compressed files need S3TC support; without it nothing is created.
  if (plan.compressed && !GLExtensionSupported("GL_EXT_texture_compression_s3tc")) return nullptr;

  auto ref = New<TTextureReference>();
  ref->_target = static_cast<int>(plan.target);
  ref->_width = plan.width;
  ref->_height = plan.height;
  // The reference's _index is used as the GL texture name for every call below.
  glBindTexture(plan.target, static_cast<GLuint>(ref->_index));
  if (plan.target == GL_TEXTURE_CUBE_MAP) {
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  {
    PixelStoreScope store;  // tight rows, byte alignment
    for (const DDSUpload& u : plan.uploads) {
      // Cube faces follow positive X in GL's consecutive face order, so face n is POSITIVE_X + n.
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
  if (plan.fileLevels == 1) ref->filter = 2;
  return ref;
}

}  // namespace engine
