#include "engine/texture/texture.h"

#include <GL/glew.h>

#include "engine/core/error.h"
#include "engine/core/loader_registry.h"
#include "engine/platform/glcaps.h"
#include "engine/platform/message_box.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/image_writers.h"
#include "engine/texture/hooks.h"
#include "engine/texture/pixmap.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"

namespace engine {

namespace textures {
TextureHooks& Hooks() {
  static auto* h = new TextureHooks;  // lives for the whole process
  return *h;
}
}  // namespace textures

namespace {

GLenum ImageTarget(const TTextureReference& ref, int face) {
  const auto target = static_cast<GLenum>(ref._target);
  return target == GL_TEXTURE_CUBE_MAP ? GLEnumAt(GL_TEXTURE_CUBE_MAP_POSITIVE_X, face) : target;
}

}  // namespace

const ClassInfo& TTexture::StaticClass() {
  return DescribeClass<TTexture, Object>("TTexture");
}

TTexture::~TTexture() { Free(); }

void TTexture::Free() {
  if (!reference) return;
  Ref<TTextureReference> ref = std::move(reference);
  if (!isweakreference) --ref->refcount;
  if (ref->refcount <= 0) ref->Free();
}

TTextureReference& TTexture::Live() {
  if (!reference) RuntimeError("The texture has been freed.");
  return *reference;
}

int TTexture::IsValid() { return reference && reference->refcount != 0 && reference->_index > 0 ? 1 : 0; }

int TTexture::Draw(float x, float y, float width, float height) {
  Live();
  if (auto draw = textures::Hooks().drawImage) draw(*this, x, y, width, height);
  return 0;
}

int TTexture::Index() { return Live()._index; }
int TTexture::Target() { return Live()._target; }
int TTexture::Width(int) { return Live()._width; }
int TTexture::Height(int) { return Live()._height; }
std::string TTexture::Name() { return Live().name; }

int TTexture::Format(int level) {
  TTextureReference& ref = Live();
  Bind(0);
  GLint fmt = 0;
  glGetTexLevelParameteriv(ImageTarget(ref, 0), level, GL_TEXTURE_INTERNAL_FORMAT, &fmt);
  return fmt;
}

int TTexture::SetFilter(int mode) {
  Live().filter = mode;
  Bind(0);
  return 0;
}

int TTexture::Clamp(int s, int t, int r) {
  Live().clampmode = {s, t, r};
  Bind(0);
  return 0;
}

int TTexture::SetPixels(const TPixmap& pixmap, int level, int face) {
  Live().SetPixels(pixmap, level, face);
  return 0;
}

int TTexture::GenMipMaps() {
  Live().GenMipmaps();
  return 0;
}

int TTexture::Bind(int unit) {
  TTextureReference& ref = Live();
  const auto target = static_cast<GLenum>(ref._target);
  if (unit != 0) glActiveTexture(GLEnumAt(GL_TEXTURE0, unit));
  glBindTexture(target, static_cast<GLuint>(ref._index));
  // Without the extension the parameter does not exist; setting it would
  // only leave an error behind. Anisotropy chooses and blends mip levels
  // along a slanted footprint: it is for textures filtered through their
  // mip levels (mode 1, and mode 0, whose GL filters are left as they are).
  // A texture filtered linear or nearest is read texel for texel (render
  // targets, shadow maps, bone and height data) and takes level 1: a driver
  // may otherwise blend its neighbouring texels, which blurs a render
  // target, softens a shadow and mixes one bone's matrix rows into the
  // next, and costs a software rasteriser most of a frame's time.
  if (AFilterSupported()) {
    const bool mipmapped = ref.filter != ENGINE_FILTER_LINEAR && ref.filter != ENGINE_FILTER_NEAREST;
    glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, mipmapped ? AnisotropyLevel() : 1.0f);
  }
  switch (ref.filter) {
    case ENGINE_FILTER_NEAREST:
      glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      break;
    case ENGINE_FILTER_LINEAR:
      glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      break;
    case ENGINE_FILTER_MIPMAPPED:
      glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                      TrilinearFilter() ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
      glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      break;
    default: break;
  }
  const GLenum wraps[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
  for (int i = 0; i < 3; ++i) {
    const bool clamp = i < static_cast<int>(ref.clampmode.size()) && ref.clampmode[i] != 0;
    glTexParameteri(target, wraps[i], clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  }
  if (unit != 0) glActiveTexture(GL_TEXTURE0);
  return 0;
}

Ref<TPixmap> TTexture::GetPixels(int level, int face) {
  TTextureReference& ref = Live();
  const int fmt = Format(level);  // binds on the active unit
  int pixmapFormat = 0;
  GLenum readFormat = 0;
  bool depth = false;
  switch (fmt) {
    case GL_ALPHA8:
    case GL_ALPHA: pixmapFormat = kPixelA8, readFormat = GL_ALPHA; break;
    case GL_LUMINANCE8:
    case GL_LUMINANCE: pixmapFormat = kPixelI8, readFormat = GL_LUMINANCE; break;
    case GL_RGB:
    case GL_RGB8:
    case GL_COMPRESSED_RGB_S3TC_DXT1_EXT: pixmapFormat = kPixelRGB888, readFormat = GL_RGB; break;
    case GL_RGBA:
    case GL_RGBA8:
    case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT: pixmapFormat = kPixelRGBA8888, readFormat = GL_RGBA; break;
    case GL_DEPTH_COMPONENT24:
      // Depth reads back as depth; it is spread into grey RGB below.
      pixmapFormat = kPixelRGB888, readFormat = GL_DEPTH_COMPONENT, depth = true;
      break;
    default:
      platform::MessageBox("Unknown texture format.", true);
      return nullptr;
  }
  // The pixel map takes the level's real size, so a level that differs from
  // the recorded size can never overrun it.
  const GLenum target = ImageTarget(ref, face);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &h);
  if (w <= 0 || h <= 0) {
    w = ref._width;
    h = ref._height;
  }
  auto pixmap = TPixmap::Create(w, h, pixmapFormat, 4);
  PixelStoreScope store;
  if (depth) {
    auto grey = TPixmap::Create(w, h, kPixelI8, 1);
    store.Pack(0, 1);
    glGetTexImage(target, level, readFormat, GL_UNSIGNED_BYTE, grey->pixels.data());
    glFinish();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixmap->SetARGB(x, y, grey->GetARGB(x, y));
    return pixmap;
  }
  int rowLength = 0, alignment = 1;
  RowLayoutFor(w, TPixmap::BytesPerPixel(pixmapFormat), pixmap->pitch, rowLength, alignment);
  store.Pack(rowLength, alignment);
  store.Unpack(rowLength, alignment);
  glGetTexImage(target, level, readFormat, GL_UNSIGNED_BYTE, pixmap->pixels.data());
  glFinish();
  return pixmap;
}

int TTexture::Save(std::string_view path) {
  Live();
  const std::string ext = LowerExtension(path);
  if (ext != "jpg" && ext != "bmp" && ext != "png" && ext != "tga" && ext != "dds") return 0;
  Ref<TPixmap> pixmap = GetPixels(0, 0);
  if (!pixmap) return 0;
  if (ext == "jpg") return SavePixmapJPEG(*pixmap, path, 75);
  if (ext == "bmp") return SavePixmapBMP(*pixmap, path);
  if (ext == "png") return SavePixmapPNG(*pixmap, path, 5);
  if (ext == "tga") return SavePixmapTGA(*pixmap, path);
  return SavePixmapDDS(*pixmap, path, 5, kDDSMipChain);
}

}  // namespace engine
