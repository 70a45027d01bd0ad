// Reading a buffer's pixels back and saving them as an image file. Pixel maps
// come top row first, as 2D drawing places them, for the window and for
// framebuffers alike.
#include <GL/glew.h>

#include <algorithm>

#include "engine/core/path_text.h"
#include "engine/platform/graphics.h"
#include "engine/render/buffer.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/image_writers.h"
#include "engine/texture/pixmap.h"

namespace engine {

namespace {

// The window's pixels, read with this buffer current.
Ref<TPixmap> ReadWindow(TBuffer& window) {
  const int width = platform::GraphicsWidth();
  const int height = platform::GraphicsHeight();
  if (width <= 0 || height <= 0) return nullptr;
  Ref<TBuffer> previous(CurrentBuffer());
  window.MakeCurrent();
  auto rows = TPixmap::Create(width, height, kPixelRGB888, 1);
  {
    PixelStoreScope store;
    store.Pack(0, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows->pixels.data());
  }
  if (previous) previous->MakeCurrent();
  // GL counts rows from the bottom.
  auto pixmap = TPixmap::Create(width, height, kPixelRGB888);
  const auto rowBytes = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < height; ++y) std::copy_n(rows->Row(height - 1 - y), rowBytes, pixmap->Row(y));
  return pixmap;
}

}  // namespace

Ref<TPixmap> TBuffer::GetPixels() {
  if (!render::FramebuffersReady()) return nullptr;
  if (IsWindow()) return ReadWindow(*this);
  TTexture* texture = colorbuffer[0].get();
  if (!texture || drawwidth <= 0 || drawheight <= 0) return nullptr;
  Ref<TPixmap> source = texture->GetPixels(0, colorface[0]);
  if (!source || source->width <= 0 || source->height <= 0) return nullptr;
  // The draw size is the part of the texture that 2D drawing reaches, from
  // GL's row 0 up; a texture smaller than that repeats its edge pixels.
  auto pixmap = TPixmap::Create(drawwidth, drawheight, kPixelRGB888);
  for (int y = 0; y < drawheight; ++y) {
    const int sy = std::clamp(drawheight - 1 - y, 0, source->height - 1);
    for (int x = 0; x < drawwidth; ++x) {
      const int sx = std::clamp(x, 0, source->width - 1);
      pixmap->SetARGB(x, y, source->GetARGB(sx, sy));
    }
  }
  return pixmap;
}

int TBuffer::Save(std::string_view path, int quality) {
  const std::string extension = files::LowerExtension(path);
  if (extension != "jpg" && extension != "png" && extension != "tga" && extension != "bmp") return 0;
  Ref<TPixmap> pixmap = GetPixels();
  if (!pixmap) return 0;
  if (extension == "jpg") return SavePixmapJPEG(*pixmap, path, quality);
  if (extension == "png") return SavePixmapPNG(*pixmap, path, 5);
  if (extension == "tga") return SavePixmapTGA(*pixmap, path);
  return SavePixmapBMP(*pixmap, path);
}

}  // namespace engine
