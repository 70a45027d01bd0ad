/*
 * Each texture reference wraps one GL texture name, plus up to six framebuffer and renderbuffer
 * names, from construction until Free. Free is idempotent; the destructor also calls it. Free
 * first takes the reference out of the shared name map and the globals, and only then deletes the
 * GL objects. Instance hands out TTexture handles and counts them in refcount. SetPixels checks a
 * pixel map, maps its format to GL and uploads one mip level of one face. GenMipmaps then builds
 * the remaining levels from level 0.
 */
#include "engine/texture/texture_reference.h"

#include <GL/glew.h>

#include <vector>

#include "engine/core/globals.h"
#include "engine/core/log.h"
#include "engine/platform/glcaps.h"
#include "engine/platform/message_box.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/pixmap.h"
#include "engine/texture/texture.h"

namespace engine {

const ClassInfo& TTextureReference::StaticClass() {
  return DescribeClass<TTextureReference, Object>("TTextureReference");
}

SharedNameMap<TTextureReference>& TTextureReference::NameMap() {
  static auto* m = new SharedNameMap<TTextureReference>;  // lives for the whole process
  return *m;
}

TTextureReference* TTextureReference::Find(const std::string& path) { return NameMap().Find(path); }

TTextureReference::TTextureReference() {
  GLuint id = 0;
  glGenTextures(1, &id);  // leaves 0 without a current context
  // A zero name is what Free treats as nothing to delete, so a reference built without a context
  // frees cleanly.
  _index = static_cast<int>(id);
}

TTextureReference::~TTextureReference() {
  if (!name.empty()) log::Print("Deleting texture reference \"" + name + "\"");
  Free();
}

void TTextureReference::Free() {
  if (!name.empty()) {
    // The map entry and the global are cleared only when they still point at this object, so a
    // newer reference under the same path keeps its entry. Clearing the name makes a second Free,
    // and the destructor's log line, skip this block.
    NameMap().EraseIfHolds(name, this);
    if (globals::GetObject(name) == this) globals::SetObject(name, nullptr);
    name.clear();
  }
  if (_index) {
    const GLuint id = static_cast<GLuint>(_index);
    glDeleteTextures(1, &id);
    _index = 0;
  }
  for (int& fb : framebuffer) {
    if (!fb) continue;
    const GLuint id = static_cast<GLuint>(fb);
    // The extension entry points may be unresolved. Then the name is only zeroed.
    if (glDeleteFramebuffersEXT) glDeleteFramebuffersEXT(1, &id);
    fb = 0;
  }
  for (int& rb : renderbuffer) {
    if (!rb) continue;
    const GLuint id = static_cast<GLuint>(rb);
    if (glDeleteRenderbuffersEXT) glDeleteRenderbuffersEXT(1, &id);
    rb = 0;
  }
}

void TTextureReference::GenMipmaps() {
  const GLenum target = static_cast<GLenum>(_target);
  glBindTexture(target, static_cast<GLuint>(_index));
  // A loaded chain may have capped its top level; the new chain goes to 1x1.
  glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 1000);
  // On ATI, or when neither generate function is resolved, the chain is requested through the
  // texture parameter instead of a direct call.
  if (GLVendorId() == glcaps::kAti || !(glGenerateMipmapEXT || glGenerateMipmap)) {
    glTexParameteri(target, GL_GENERATE_MIPMAP, 1);
  } else if (glGenerateMipmapEXT) {
    glGenerateMipmapEXT(target);
  } else {
    glGenerateMipmap(target);
  }
}

Ref<TTexture> TTextureReference::Instance() {
  auto handle = New<TTexture>();
  handle->reference = this;
  // The handle keeps a raw pointer to this reference. The count is the only record of how many
  // handles exist.
  ++refcount;
  return handle;
}

void TTextureReference::SetPixels(const TPixmap& pixmap, int level, int face) {
  const GLenum target = static_cast<GLenum>(_target);
  glBindTexture(target, static_cast<GLuint>(_index));
  // The size is recorded before the format check, so an unknown format leaves the new size with no
  // upload behind it.
  _width = pixmap.width;
  _height = pixmap.height;

  GLenum pixelFormat = 0, internal = 0;
  switch (pixmap.format) {
    case kPixelA8: pixelFormat = GL_ALPHA, internal = GL_ALPHA; break;
    case kPixelI8: pixelFormat = GL_LUMINANCE, internal = GL_LUMINANCE; break;
    case kPixelBGR888: pixelFormat = GL_BGR, internal = GL_RGB; break;
    case kPixelBGRA8888: pixelFormat = GL_BGRA, internal = GL_RGBA; break;
    case kPixelRGB888: pixelFormat = GL_RGB, internal = GL_RGB; break;
    case kPixelRGBA8888: pixelFormat = GL_RGBA, internal = GL_RGBA; break;
    default:
      platform::MessageBox("Unknown pixmap format.", true);
      return;
  }
  const int bpp = TPixmap::BytesPerPixel(pixmap.format);
  // For example, a BGR map 10 pixels wide needs a pitch of at least 30 bytes. With 4 rows it needs
  // at least 120 bytes of pixels. A negative size also fails here.
  if (pixmap.width < 0 || pixmap.height < 0 || pixmap.pitch < pixmap.width * bpp ||
      pixmap.pixels.size() < static_cast<std::size_t>(pixmap.pitch) * static_cast<std::size_t>(pixmap.height)) {
    RuntimeError("Pixmap data does not match its size.");
  }

  // Rows are read as the pixel map lays them out; a pitch that no pixel-store
  // setting can step is packed tightly first.
  const TPixmap* source = &pixmap;
  Ref<TPixmap> packed;
  int rowLength = 0, alignment = 1;
  // When RowLayoutFor finds no row length and alignment that step this pitch, a tightly packed
  // copy is uploaded with default row length and byte alignment.
  if (!RowLayoutFor(pixmap.width, bpp, pixmap.pitch, rowLength, alignment)) {
    packed = pixmap.Convert(pixmap.format, 1);
    source = packed.get();
    rowLength = 0;
    alignment = 1;
  }
  PixelStoreScope store;
  store.Unpack(rowLength, alignment);
  store.Pack(pixmap.width, 1);
  format = static_cast<int>(internal);
  // An empty pixel vector passes null, which allocates the level without filling it.
  const void* data = source->pixels.empty() ? nullptr : source->pixels.data();
  if (target == GL_TEXTURE_1D) {
    glTexImage1D(GL_TEXTURE_1D, level, static_cast<GLint>(internal), pixmap.width, 0, pixelFormat,
                 GL_UNSIGNED_BYTE, data);
  } else {
    // Cube faces are numbered from positive X, so face 0 is +X and the others follow in GL's enum
    // order.
    const GLenum imageTarget = target == GL_TEXTURE_CUBE_MAP
                                   ? GLEnumAt(GL_TEXTURE_CUBE_MAP_POSITIVE_X, face)
                                   : target;
    glTexImage2D(imageTarget, level, static_cast<GLint>(internal), pixmap.width, pixmap.height, 0, pixelFormat,
                 GL_UNSIGNED_BYTE, data);
  }
  // Blocks until GL has finished the upload before returning.
  glFinish();
}

}  // namespace engine
