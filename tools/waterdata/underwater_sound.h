// The underwater sound ("underwater.ogg"): four seconds of muffled rumble
// with the odd rising bubble, mono at 22050 Hz, Ogg Vorbis. The renderer
// plays it without looping and starts it again when it ends, so it fades in
// and out at its ends rather than clicking. From a fixed seed: every build
// makes the same samples (and, with the same encoder, the same bytes).
#pragma once

#include <cstdint>
#include <vector>

namespace waterdata {

inline constexpr int kSoundRate = 22050;
inline constexpr int kSoundFrames = 4 * kSoundRate;
inline constexpr std::uint64_t kSoundSeed = 0x627562626c65730aULL;

// The samples, each in -1 .. 1.
std::vector<float> UnderwaterSamples(std::uint64_t seed = kSoundSeed);
// The whole Ogg Vorbis file of those samples.
std::vector<std::uint8_t> EncodeOggVorbis(const std::vector<float>& samples, int rate);

}  // namespace waterdata
