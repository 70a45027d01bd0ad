// SavePixmapDDS: the DDS writer with its mip chain generator.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/error.h"
#include "engine/texture/dds_layout.h"
#include "engine/texture/dxt_encoder.h"
#include "engine/texture/image_writers.h"
#include "engine/texture/pixmap.h"

namespace engine {
namespace {

// One level of the chain as ARGB values, row by row.
struct Level {
  // Sizes of the image itself, which can be smaller than the slot the header gives this level.
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// Channel at bit shift: 24 alpha, 16 red, 8 green, 0 blue.
int Channel(std::uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

Level FromPixmap(const TPixmap& p) {
  Level l{p.width, p.height, {}};
  l.argb.resize(static_cast<std::size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) l.argb[static_cast<std::size_t>(y) * p.width + x] = p.GetARGB(x, y);
  return l;
}

// The next smaller level: each pixel combines a 2 x 2 square of the source.
Level Halve(const Level& src, int flags) {
  // Halving stops at 1, matching DDSLevelChain, so slot and image counts stay in step.
  Level dst{std::max(1, src.width / 2), std::max(1, src.height / 2), {}};
  dst.argb.resize(static_cast<std::size_t>(dst.width) * dst.height);
  // A column past the source edge maps to the last column under kDDSClampX, else to column 0; rows
  // likewise.
  auto sx = [&](int x) { return x < src.width ? x : (flags & kDDSClampX) ? src.width - 1 : 0; };
  auto sy = [&](int y) { return y < src.height ? y : (flags & kDDSClampY) ? src.height - 1 : 0; };
  for (int y = 0; y < dst.height; ++y) {
    for (int x = 0; x < dst.width; ++x) {
      const std::uint32_t s[4] = {src.At(sx(2 * x), sy(2 * y)), src.At(sx(2 * x + 1), sy(2 * y)),
                                  src.At(sx(2 * x), sy(2 * y + 1)), src.At(sx(2 * x + 1), sy(2 * y + 1))};
      int alphaSum = 0, alphaMax = 0;
      for (std::uint32_t c : s) {
        alphaSum += Channel(c, 24);
        alphaMax = std::max(alphaMax, Channel(c, 24));
      }
      std::uint32_t out = 0;
      // Alpha-weighted colour stops transparent pixels from bleeding their colour in: two opaque
      // reds and two clear pixels give red 255*255*2/510 = 255 and alpha 255. A fully clear square
      // falls back to the plain average.
      if ((flags & kDDSAlphaWeighted) && alphaSum > 0) {
        for (int shift : {16, 8, 0}) {
          int sum = 0;
          for (std::uint32_t c : s) sum += Channel(c, shift) * Channel(c, 24);
          out |= static_cast<std::uint32_t>(sum / alphaSum) << shift;
        }
        out |= static_cast<std::uint32_t>(alphaMax) << 24;
      } else {
        // Plain mean of the four samples per channel, truncated: 255, 255, 0, 0 gives 127.
        for (int shift : {24, 16, 8, 0}) {
          int sum = 0;
          for (std::uint32_t c : s) sum += Channel(c, shift);
          out |= static_cast<std::uint32_t>(sum / 4) << shift;
        }
      }
      dst.argb[static_cast<std::size_t>(y) * dst.width + x] = out;
    }
  }
  return dst;
}

// Blends a level toward its own mean colour by t = number / count, computed
// in whole numbers so the truncation is exact.
void Fade(Level& l, int number, int count) {
  if (l.argb.empty()) return;
  int mean[4];
  for (int c = 0; c < 4; ++c) {
    std::uint64_t sum = 0;
    for (std::uint32_t p : l.argb) sum += static_cast<std::uint64_t>(Channel(p, 8 * c));
    // Integer means per channel over the whole level.
    mean[c] = static_cast<int>(sum / l.argb.size());
  }
  for (std::uint32_t& p : l.argb) {
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
      // With number = count the level becomes its flat mean colour; with number 0 it is unchanged.
      const int v = (Channel(p, 8 * c) * (count - number) + mean[c] * number) / count;
      out |= static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << (8 * c);
    }
    p = out;
  }
}

void Put32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i) & 0xFF);
}

// Encodes one level into its blocks; `slot` is the level's size as the
// header's chain gives it, `l` the image (never larger than the slot).
void WriteCompressed(const Level& l, int slotW, int slotH, int format, std::uint8_t* out) {
  // Blocks cover the slot, not the image; pixels outside the image are flagged so the encoder is
  // told which entries are real.
  const int bw = (slotW + 3) / 4, bh = (slotH + 3) / 4, bytes = dxt::BlockBytes(format);
  for (int by = 0; by < bh; ++by) {
    for (int bx = 0; bx < bw; ++bx) {
      dxt::Block block;
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
          const int px = bx * 4 + x, py = by * 4 + y;
          const bool inside = px < l.width && py < l.height;
          block.inside[y * 4 + x] = inside;
          block.argb[y * 4 + x] = inside ? l.At(px, py) : 0;
        }
      }
      dxt::EncodeBlock(block, format, out);
      out += bytes;
    }
  }
}

void WriteUncompressed(const Level& l, int slotW, int bpp, std::uint8_t* out) {
  for (int y = 0; y < l.height; ++y) {
    // Rows are spaced by the slot width; bytes past the image width stay zero from the file
    // buffer.
    std::uint8_t* row = out + static_cast<std::size_t>(y) * slotW * bpp;
    for (int x = 0; x < l.width; ++x) {
      const std::uint32_t c = l.At(x, y);
      std::uint8_t* p = row + static_cast<std::size_t>(x) * bpp;
      // Blue, green, red, then alpha, the byte order the loader uploads as BGR or BGRA.
      p[0] = static_cast<std::uint8_t>(Channel(c, 0));
      p[1] = static_cast<std::uint8_t>(Channel(c, 8));
      p[2] = static_cast<std::uint8_t>(Channel(c, 16));
      if (bpp == 4) p[3] = static_cast<std::uint8_t>(Channel(c, 24));
    }
  }
}

}  // namespace

int SavePixmapDDS(const TPixmap& pixmap, std::string_view path, int format, int flags) {
  // Formats 1 to 5 are compressed, 0 is uncompressed with alpha taken from the pixmap.
  if (format < 0 || format > 5) RuntimeError("Invalid DDS format " + std::to_string(format) + ".");
  const bool compressed = format != 0;
  const bool alpha = format == 0 ? TPixmap::HasAlpha(pixmap.format) : format >= 2;
  const int bpp = alpha ? 4 : 3;

  // Sides are rounded up to multiples of 4: a 10 x 6 pixmap is stored as 12 x 8.
  const int w4 = (pixmap.width + 3) / 4 * 4, h4 = (pixmap.height + 3) / 4 * 4;
  const int largest = std::max(pixmap.width, pixmap.height);
  // round(log2(largest side)) + 1 levels: 256 gives 9, 10 gives 4.
  const int levelCount =
      (flags & kDDSMipChain) && largest > 0 ? static_cast<int>(std::log2(static_cast<double>(largest)) + 1.5) : 1;

  // Every level's slot follows the header's chain (the sides raised to
  // multiples of 4, then halved), which is what a reader computes; blocks
  // cover ceil(side / 4) of the slot, so no level can spill into the next.
  std::vector<DDSLevelSize> slots = DDSLevelChain(w4, h4, levelCount, compressed ? dxt::BlockBytes(format) : bpp,
                                                  compressed);
  std::size_t dataSize = 0;
  for (const auto& s : slots) dataSize += s.bytes;

  // Zero-filled, so unwritten header fields and slot padding read as 0.
  std::vector<std::uint8_t> file(kDDSHeaderBytes + dataSize, 0);
  std::uint8_t* h = file.data();
  std::memcpy(h, "DDS ", 4);
  Put32(h + 4, 124);
  Put32(h + 8, 0x1007u | (compressed ? 0x80000u : 0x8u));
  // Offsets follow IDDSInfo::Read's order, each field at 4 + 4 x its position: 12 height, 16
  // width, 20 pitch, 28 mip count.
  Put32(h + 12, static_cast<std::uint32_t>(h4));
  Put32(h + 16, static_cast<std::uint32_t>(w4));
  // Compressed files store level 0's byte size here, uncompressed ones the padded row length.
  Put32(h + 20, static_cast<std::uint32_t>(compressed ? slots[0].bytes : static_cast<std::size_t>(w4) * bpp));
  Put32(h + 28, static_cast<std::uint32_t>(levelCount));
  Put32(h + 76, 32);
  // The reader's kFourCCFlag is 0x4 and kAlphaPixelsFlag 0x1, so alpha is announced only for
  // uncompressed data.
  Put32(h + 80, compressed ? 0x4u : alpha ? 0x41u : 0x40u);
  if (compressed) {
    // "DXT" followed by the format digit, so 5 gives "DXT5".
    const char fourcc[5] = {'D', 'X', 'T', static_cast<char>('0' + format), 0};
    std::memcpy(h + 84, fourcc, 4);
  } else {
    Put32(h + 88, static_cast<std::uint32_t>(bpp * 8));
  }
  Put32(h + 92, 0x00FF0000u);
  Put32(h + 96, 0x0000FF00u);
  Put32(h + 100, 0x000000FFu);
  Put32(h + 104, 0xFF000000u);
  Put32(h + 108, 0x1000u);

  Level level = FromPixmap(pixmap);
  std::size_t offset = kDDSHeaderBytes;
  for (int i = 0; i < levelCount; ++i) {
    if (i > 0) {
      level = Halve(level, flags);
      // Fading starts at the fourth level with t = (i + 1) / levelCount, so the last level of a
      // faded chain is one flat colour.
      if ((flags & kDDSFade) && i + 1 >= 4) Fade(level, i + 1, levelCount);
    }
    std::uint8_t* out = file.data() + offset;
    if (compressed)
      WriteCompressed(level, slots[i].width, slots[i].height, format, out);
    else
      WriteUncompressed(level, slots[i].width, bpp, out);
    // Advancing by the slot size keeps every level where DDSLevelChain, and so the reader, expects
    // it.
    offset += slots[i].bytes;
  }

  return WriteImageFile(path, file.data(), file.size());
}

}  // namespace engine
