// Image writers: a pixel map to a DDS, TGA, BMP, PNG or JPEG file. Each opens
// its path through the stream facility (so every path form works) and
// returns 1 when the file was written, 0 when it could not be opened or
// written. Nothing is written to the file before the whole image is encoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

class TPixmap;

// SavePixmapDDS flags.
enum DDSWriteFlags : int {
  kDDSMipChain = 1,       // write the generated mip chain
  kDDSAlphaWeighted = 2,  // halve colours weighted by alpha, keep the largest alpha
  kDDSClampX = 4,         // halving clamps at the right edge (else wraps)
  kDDSClampY = 8,         // halving clamps at the bottom edge (else wraps)
  kDDSFade = 16,          // fade levels 4 and smaller toward their mean colour
};

// Format 0 uncompressed (32-bit with alpha, else 24-bit), 1 to 5 DXT1 to
// DXT5 (2 and 4 are encoded like 3 and 5, only the FourCC differs). The
// header gives the sides raised to multiples of 4. RuntimeError for another
// format.
int SavePixmapDDS(const TPixmap& pixmap, std::string_view path, int format, int flags);
// 32-bit uncompressed TGA, bottom row first; alpha is always written as 255.
int SavePixmapTGA(const TPixmap& pixmap, std::string_view path);
// 24-bit BMP, bottom row first, rows padded to 4 bytes.
int SavePixmapBMP(const TPixmap& pixmap, std::string_view path);
// PNG through libpng at a zlib compression level (0 to 9).
int SavePixmapPNG(const TPixmap& pixmap, std::string_view path, int compression);
// Baseline JPEG through libjpeg at a quality (1 to 100).
int SavePixmapJPEG(const TPixmap& pixmap, std::string_view path, int quality);

// Writes finished file bytes to a path in one piece: 1, or 0 when the path
// cannot be opened or the write fails.
int WriteImageFile(std::string_view path, const std::uint8_t* bytes, std::size_t size);

}  // namespace engine
