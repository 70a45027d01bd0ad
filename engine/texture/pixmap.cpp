/*
 * Holds in-memory images: Create sizes a zero-filled buffer with each row padded to an alignment,
 * and GetARGB and SetARGB translate one pixel between its stored byte layout and 32-bit ARGB.
 * Convert builds a new pixel map through those two, so any format can be turned into any other by
 * way of ARGB.
 */
#include "engine/texture/pixmap.h"

#include <algorithm>
#include <string>

#include "engine/core/error.h"

namespace engine {

const ClassInfo& TPixmap::StaticClass() {
  return DescribeClass<TPixmap, Object>("TPixmap");
}

int TPixmap::BytesPerPixel(int format) {
  switch (format) {
    case kPixelI8:
    case kPixelA8: return 1;
    case kPixelBGR888:
    case kPixelRGB888: return 3;
    case kPixelBGRA8888:
    case kPixelRGBA8888: return 4;
    // Zero marks an unknown format; Create and ValidFormat rely on it.
    default: return 0;
  }
}

bool TPixmap::HasAlpha(int format) {
  return format == kPixelA8 || format == kPixelBGRA8888 || format == kPixelRGBA8888;
}

Ref<TPixmap> TPixmap::Create(int width, int height, int format, int align) {
  const int bpp = BytesPerPixel(format);
  if (!bpp) RuntimeError("Unknown pixmap format " + std::to_string(format) + ".");
  if (width < 0 || height < 0) RuntimeError("Invalid pixmap size.");
  // An alignment below 1 is treated as 1, unpadded rows.
  if (align < 1) align = 1;
  auto p = New<TPixmap>();
  p->width = width;
  p->height = height;
  p->format = format;
  const long long row = static_cast<long long>(width) * bpp;
  // Rows are rounded up to the alignment: width 3 in RGB888 is 9 bytes, padded to a pitch of 12
  // under alignment 4.
  const long long pitch = (row + align - 1) / align * align;
  // Pitch must fit the int field, so wider rows are refused.
  if (pitch > 0x7fffffff) RuntimeError("Invalid pixmap size.");
  p->pitch = static_cast<int>(pitch);
  p->pixels.assign(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height), 0);
  return p;
}

std::uint32_t TPixmap::GetARGB(int x, int y) const {
  // No bounds check is made here; x and y must lie inside the map.
  const std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * BytesPerPixel(format);
  auto argb = [](std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
  };
  switch (format) {
    case kPixelI8: return argb(255, p[0], p[0], p[0]);
    case kPixelA8: return argb(p[0], 255, 255, 255);
    case kPixelBGR888: return argb(255, p[2], p[1], p[0]);
    case kPixelRGB888: return argb(255, p[0], p[1], p[2]);
    case kPixelBGRA8888: return argb(p[3], p[2], p[1], p[0]);
    case kPixelRGBA8888: return argb(p[3], p[0], p[1], p[2]);
    // An unknown format reads as 0, fully transparent black.
    default: return 0;
  }
}

void TPixmap::SetARGB(int x, int y, std::uint32_t v) {
  std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * BytesPerPixel(format);
  const auto a = static_cast<std::uint8_t>(v >> 24), r = static_cast<std::uint8_t>(v >> 16),
             g = static_cast<std::uint8_t>(v >> 8), b = static_cast<std::uint8_t>(v);
  switch (format) {
    // Luminance keeps the integer mean: pure red 255, 0, 0 stores 85.
    case kPixelI8: p[0] = static_cast<std::uint8_t>((r + g + b) / 3); break;
    case kPixelA8: p[0] = a; break;
    case kPixelBGR888: p[0] = b, p[1] = g, p[2] = r; break;
    case kPixelRGB888: p[0] = r, p[1] = g, p[2] = b; break;
    case kPixelBGRA8888: p[0] = b, p[1] = g, p[2] = r, p[3] = a; break;
    case kPixelRGBA8888: p[0] = r, p[1] = g, p[2] = b, p[3] = a; break;
    default: break;
  }
}

Ref<TPixmap> TPixmap::Convert(int toFormat, int align) const {
  auto out = Create(width, height, toFormat, align);
  // Row bytes come from the source format, used only for the direct copy when both formats match;
  // padding bytes stay zero.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * BytesPerPixel(format);
  for (int y = 0; y < height; ++y) {
    if (toFormat == format) {
      std::copy(Row(y), Row(y) + rowBytes, out->Row(y));
      continue;
    }
    // Different formats go through ARGB, so converting to I8 keeps only the channel mean and to A8
    // only the alpha.
    for (int x = 0; x < width; ++x) out->SetARGB(x, y, GetARGB(x, y));
  }
  return out;
}

}  // namespace engine
