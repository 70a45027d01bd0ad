#include "engine/texture/texture.h"

#include <GL/glew.h>

#include "engine/core/error.h"
#include "engine/core/loader_registry.h"
#include "engine/platform/glcaps.h"
#include "engine/platform/message_box.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/image_writers.h"
#include "engine/texture/pixmap.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"

namespace engine {
namespace {

TTexture::DrawImageHook& DrawHook() {
  static TTexture::DrawImageHook hook = nullptr;
  return hook;
}

GLenum ImageTarget(const TTextureReference& ref, int face) {
  const auto target = static_cast<GLenum>(ref._target);
  return target == GL_TEXTURE_CUBE_MAP ? GLEnumAt(GL_TEXTURE_CUBE_MAP_POSITIVE_X, face) : target;
}

TTexture* Self(void* self) { return ClassBuilder<TTexture>::Self(self); }
int I(MethodCall& c, int i) { return static_cast<int>(c.NumberArg(i)); }
float F(MethodCall& c, int i) { return static_cast<float>(c.NumberArg(i)); }

void DescribeMethods(ClassBuilder<TTexture>& b) {
  b.Method("IsValid", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->IsValid()); });
  b.Method("Draw", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Draw(F(c, 0), F(c, 1), F(c, 2), F(c, 3))); });
  b.Method("Index", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Index()); });
  b.Method("Target", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Target()); });
  b.Method("Width", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Width(I(c, 0))); });
  b.Method("Height", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Height(I(c, 0))); });
  b.Method("Name", [](void* s, MethodCall& c) { c.ReturnString(Self(s)->Name()); });
  b.Method("Format", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Format(I(c, 0))); });
  b.Method("Save", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Save(c.StringArg(0))); });
  b.Method("SetFilter", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->SetFilter(I(c, 0))); });
  b.Method("Clamp", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Clamp(I(c, 0), I(c, 1), I(c, 2))); });
  b.Method("SetPixels", [](void* s, MethodCall& c) {
    c.ReturnNumber(Self(s)->SetPixels(c.ObjectArgOf<TPixmap>(0), I(c, 1), I(c, 2)));
  });
  b.Method("GetPixels", [](void* s, MethodCall& c) { c.ReturnObject(Self(s)->GetPixels(I(c, 0), I(c, 1)).get()); });
  b.Method("GenMipMaps", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->GenMipMaps()); });
  b.Method("Bind", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Bind(I(c, 0))); });
}

}  // namespace

const ClassInfo& TTexture::StaticClass() {
  return DescribeClass<TTexture, Object>("TTexture", [](auto& c) {
    c.template Field<&TTexture::reference>("reference");
    c.template Field<&TTexture::isweakreference>("isweakreference");
    DescribeMethods(c);
  });
}

void TTexture::SetDrawImageHook(DrawImageHook hook) { DrawHook() = hook; }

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
  if (DrawHook()) DrawHook()(*this, x, y, width, height);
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
