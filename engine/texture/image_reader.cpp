// PNG through libpng's simplified reader (which keeps its longjmp to itself)
// and JPEG through libjpeg, whose errors longjmp: that decoder runs in a
// frame of its own holding no C++ object with a destructor.
#include "engine/texture/image_reader.h"

#include <GL/glew.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/path_text.h"
#include "engine/core/stream.h"
#include "engine/platform/graphics.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/jpeg_errors.h"
#include "engine/texture/texture_commands.h"

namespace engine {

namespace {

// The pixels an image may have: at most 16384 x 16384, and at most 16384
// for each byte of its file. No PNG (deflate packs at most about 1000 bytes
// into one, 8 pixels a byte at 1 bit) nor JPEG (a few bits for each 8 x 8
// block at the least) holds more, so only a file whose header claims more
// than its data can hold is refused, before anything that size is made: a
// few bytes could otherwise demand gigabytes.
constexpr std::uint64_t kMaxImagePixels = std::uint64_t(1) << 28;
constexpr std::uint64_t kMaxPixelsPerFileByte = 16384;

bool SizeFits(std::uint64_t width, std::uint64_t height, std::size_t fileBytes) {
  const std::uint64_t pixels = width * height;
  return width > 0 && height > 0 && pixels <= kMaxImagePixels && pixels <= fileBytes * kMaxPixelsPerFileByte;
}

bool ReadAll(std::string_view path, std::vector<std::uint8_t>& bytes) {
  Ref<Stream> in = streams::OpenRead(path);
  if (!in) return false;
  const std::int64_t size = in->Size();
  if (size <= 0 || size > (std::int64_t(1) << 31)) return false;
  bytes = in->ReadAll();
  in->Close();
  return bytes.size() == static_cast<std::size_t>(size);
}

Ref<TPixmap> DecodePng(const std::vector<std::uint8_t>& bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return nullptr;
  image.format = PNG_FORMAT_RGBA;
  if (!SizeFits(image.width, image.height, bytes.size())) {
    png_image_free(&image);
    return nullptr;
  }
  Ref<TPixmap> pixmap =
      TPixmap::Create(static_cast<int>(image.width), static_cast<int>(image.height), kPixelRGBA8888, 1);
  if (!png_image_finish_read(&image, nullptr, pixmap->pixels.data(), pixmap->pitch, nullptr)) {
    png_image_free(&image);
    return nullptr;
  }
  return pixmap;
}

// RGBA rows of width * 4 bytes (alpha 255) in a malloc'd block the caller
// frees; null on failure. No C++ object lives in this frame.
unsigned char* DecodeJpegRows(const unsigned char* bytes, unsigned long size, int* width, int* height) {
  jpeg_decompress_struct info;
  JpegErrors error;
  unsigned char* volatile out = nullptr;
  info.err = error.Manager();
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    std::free(out);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, size);
  jpeg_read_header(&info, TRUE);
  if (!SizeFits(info.image_width, info.image_height, size)) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (!SizeFits(info.output_width, info.output_height, size) || info.output_components != 4) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  const std::size_t pitch = static_cast<std::size_t>(info.output_width) * 4;
  out = static_cast<unsigned char*>(std::malloc(pitch * info.output_height));
  if (!out) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out + pitch * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  *width = static_cast<int>(info.output_width);
  *height = static_cast<int>(info.output_height);
  jpeg_destroy_decompress(&info);
  return out;
}

Ref<TPixmap> DecodeJpeg(const std::vector<std::uint8_t>& bytes) {
  int width = 0, height = 0;
  unsigned char* rows = DecodeJpegRows(bytes.data(), bytes.size(), &width, &height);
  if (!rows) return nullptr;
  Ref<TPixmap> pixmap = TPixmap::Create(width, height, kPixelRGBA8888, 1);
  const std::size_t pitch = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) std::memcpy(pixmap->Row(y), rows + pitch * static_cast<std::size_t>(y), pitch);
  std::free(rows);
  return pixmap;
}

// Any other image the texture loaders read, read back from the card. The
// texture's row 0 is the file's top row for the formats they read.
Ref<TPixmap> ReadThroughTexture(std::string_view path) {
  if (!platform::GraphicsOpen()) return nullptr;
  Ref<TTexture> texture = LoadTexture(path, 0);
  if (!texture || texture->Target() != GL_TEXTURE_2D) return nullptr;
  const int width = texture->Width(0), height = texture->Height(0);
  if (width < 1 || height < 1) return nullptr;
  Ref<TPixmap> pixmap = TPixmap::Create(width, height, kPixelRGBA8888, 1);
  texture->Bind(0);
  PixelStoreScope store;
  store.Pack(width, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixmap->pixels.data());
  return pixmap;
}

}  // namespace

Ref<TPixmap> ReadImage(std::string_view path) {
  const std::string ext = files::LowerExtension(path);
  if (ext != "png" && ext != "jpg" && ext != "jpeg") return ReadThroughTexture(path);
  std::vector<std::uint8_t> bytes;
  if (!ReadAll(path, bytes)) return nullptr;
  return ext == "png" ? DecodePng(bytes) : DecodeJpeg(bytes);
}

}  // namespace engine
