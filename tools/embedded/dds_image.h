// Uncompressed DDS files as the engine's reader takes them: one level, rows
// top first, 32-bit B, G, R, A or 24-bit B, G, R pixels after a 128-byte
// header.
#pragma once

#include <cstdint>
#include <vector>

namespace embedgen {

inline constexpr std::size_t kDDSHeaderBytes = 128;

// An image of `channels` bytes per pixel (4: B, G, R, A; 3: B, G, R), rows
// from the top.
struct Image {
  int width = 0;
  int height = 0;
  int channels = 4;
  std::vector<std::uint8_t> pixels;

  Image(int w, int h, int c) : width(w), height(h), channels(c), pixels(std::size_t(w) * h * c, 0) {}
  std::uint8_t* At(int x, int y) { return &pixels[(std::size_t(y) * width + x) * channels]; }
};

// The whole file: header and pixels.
std::vector<std::uint8_t> EncodeDDS(const Image& image);

}  // namespace embedgen
