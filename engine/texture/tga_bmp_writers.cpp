// SavePixmapTGA and SavePixmapBMP: uncompressed true-colour files, bottom row
// first, built in memory and written in one piece.
#include <cstdint>
#include <vector>

#include "engine/core/stream.h"
#include "engine/texture/image_writers.h"
#include "engine/texture/pixmap.h"

namespace engine {
namespace {

// Little-endian. For example, 0x1234 is stored as 0x34 then 0x12.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8 & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  Put16(out, at, v & 0xFFFF);
  Put16(out, at + 2, v >> 16);
}

}  // namespace

// Returns 1 when the stream opened and the write and close raised no StreamError, otherwise 0.
int WriteImageFile(std::string_view path, const std::uint8_t* bytes, std::size_t size) {
  Ref<Stream> stream = streams::OpenWrite(path);
  if (!stream) return 0;
  try {
    stream->WriteBytes(bytes, size);
    stream->Close();
  } catch (const StreamError&) {
    return 0;
  }
  return 1;
}

int SavePixmapTGA(const TPixmap& pixmap, std::string_view path) {
  const int w = pixmap.width, h = pixmap.height;
  // An 18-byte header followed by 4 bytes per pixel, with no colour map.
  std::vector<std::uint8_t> file(18 + static_cast<std::size_t>(w) * h * 4, 0);
  file[2] = 2;  // uncompressed true-colour
  Put16(file, 12, static_cast<std::uint32_t>(w));
  Put16(file, 14, static_cast<std::uint32_t>(h));
  file[16] = 32;
  file[17] = 8;  // 8 alpha bits, origin at the bottom left
  std::size_t at = 18;
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      // As RGB: alpha is always full.
      const std::uint32_t c = pixmap.GetARGB(x, y) | 0xFF000000u;
      // Written little-endian, an ARGB word lands as blue, green, red, alpha.
      Put32(file, at, c);
      at += 4;
    }
  }
  return WriteImageFile(path, file.data(), file.size());
}

int SavePixmapBMP(const TPixmap& pixmap, std::string_view path) {
  const int w = pixmap.width, h = pixmap.height;
  // Each 24-bit row is padded to a multiple of 4 bytes. For example, width 5 gives 15 bytes,
  // rounded up to 16. The padding stays zero from the vector's initial fill.
  const std::size_t rowBytes = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
  const std::size_t imageBytes = rowBytes * static_cast<std::size_t>(h);
  std::vector<std::uint8_t> file(54 + imageBytes, 0);
  file[0] = 'B';
  file[1] = 'M';
  // 54 bytes are the 14-byte file header plus the 40-byte info header. Offset 10 tells readers the
  // pixels start right after them.
  Put32(file, 2, static_cast<std::uint32_t>(imageBytes + 54));
  Put32(file, 10, 54);
  Put32(file, 14, 40);
  Put32(file, 18, static_cast<std::uint32_t>(w));
  // A positive height marks bottom-up rows, which is why the loop below starts at row h-1.
  Put32(file, 22, static_cast<std::uint32_t>(h));
  Put16(file, 26, 1);
  Put16(file, 28, 24);
  Put32(file, 34, static_cast<std::uint32_t>(imageBytes));
  // Horizontal and vertical resolution in pixels per metre.
  Put32(file, 38, 2834);
  Put32(file, 42, 2834);
  std::size_t row = 54;
  for (int y = h - 1; y >= 0; --y, row += rowBytes) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = pixmap.GetARGB(x, y);
      // Alpha is dropped, and the low three bytes of ARGB give blue, green, red in file order.
      file[row + 3 * x] = static_cast<std::uint8_t>(c & 0xFF);
      file[row + 3 * x + 1] = static_cast<std::uint8_t>(c >> 8 & 0xFF);
      file[row + 3 * x + 2] = static_cast<std::uint8_t>(c >> 16 & 0xFF);
    }
  }
  return WriteImageFile(path, file.data(), file.size());
}

}  // namespace engine
