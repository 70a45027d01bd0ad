// The noise texture of the deferred light pass ("noise.dds"): 128 x 128
// B, G, R pixels, each a random unit vector packed as 0.5 + 0.5 v, from a
// fixed seed, so every build makes the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace embedgen {

inline constexpr std::size_t kNoiseDDSBytes = 49280;
inline constexpr std::uint64_t kNoiseSeed = 0x7468726e6265616dULL;

std::vector<std::uint8_t> MakeNoiseTexture(std::uint64_t seed = kNoiseSeed);

}  // namespace embedgen
