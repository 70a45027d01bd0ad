// The renderer's water textures, drawn from fixed seeds so every build makes
// the same bytes:
//   - water normal-map frames: a tiling sum of travelling waves whose phases
//     turn by whole cycles over the 32 frames, so frame 31 runs on into
//     frame 0; each texel holds the surface normal packed as 0.5 + 0.5 n
//     (x in red, y in green, up in blue);
//   - caustics frames: light through another such surface, bent by its
//     slopes onto a plane below and gathered texel by texel (bright where the
//     rays crowd), also looping over the 32 frames; grey;
//   - the wobble texture: one still tiling normal map that the underwater
//     pass uses to bend the image.
// Every picture tiles: its waves have whole numbers of cycles across it.
#pragma once

#include <cstdint>
#include <vector>

namespace waterdata {

inline constexpr int kFrames = 32;
inline constexpr int kTextureSize = 128;

inline constexpr std::uint64_t kWaterSeed = 0x77617465722d6e6dULL;
inline constexpr std::uint64_t kCausticsSeed = 0x636175737469630aULL;
inline constexpr std::uint64_t kWobbleSeed = 0x776f62626c650a0aULL;

// Whole DDS files.
std::vector<std::uint8_t> WaterFrame(int frame, std::uint64_t seed = kWaterSeed);
std::vector<std::uint8_t> CausticsFrame(int frame, std::uint64_t seed = kCausticsSeed);
std::vector<std::uint8_t> WobbleTexture(std::uint64_t seed = kWobbleSeed);

}  // namespace waterdata
