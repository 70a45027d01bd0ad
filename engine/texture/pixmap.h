// TPixmap: an image in memory (width, height, row pitch in bytes, pixel
// format, pixels). Textures fill from and read back into pixel maps, and the
// image writers write them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/class_registry.h"

namespace engine {

// Pixel layouts, named by byte order in memory.
enum PixelFormat : int {
  kPixelI8 = 1,        // one luminance byte
  kPixelA8 = 2,        // one alpha byte
  kPixelBGR888 = 3,
  kPixelRGB888 = 4,
  kPixelBGRA8888 = 5,
  kPixelRGBA8888 = 6,
};

class TPixmap : public Object {
  ENGINE_CLASS(TPixmap)
 public:
  int width = 0;
  int height = 0;
  int pitch = 0;   // bytes from one row to the next
  int format = 0;  // a PixelFormat
  std::vector<std::uint8_t> pixels;

  // A zero-filled pixel map; rows are padded to a multiple of `align` bytes.
  // RuntimeError for a negative size or an unknown format.
  static Ref<TPixmap> Create(int width, int height, int format, int align = 4);

  // Bytes per pixel of a format; 0 for an unknown one.
  static int BytesPerPixel(int format);
  static bool ValidFormat(int format) { return BytesPerPixel(format) != 0; }
  // Whether the format carries alpha (A8, BGRA8888, RGBA8888).
  static bool HasAlpha(int format);

  std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * pitch; }
  const std::uint8_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * pitch; }

  // A pixel as 32-bit ARGB (alpha in the top byte). Luminance reads as an
  // opaque grey, alpha alone as white with that alpha.
  std::uint32_t GetARGB(int x, int y) const;
  // Stores an ARGB value: luminance keeps the mean of red, green and blue,
  // alpha alone keeps the alpha.
  void SetARGB(int x, int y, std::uint32_t argb);

  // A copy in another format (rows padded to `align` bytes); the same pixels
  // when the format is already that one.
  Ref<TPixmap> Convert(int toFormat, int align = 4) const;
};

}  // namespace engine
