// SplitMix64: a small generator of fixed sequences, the same on every
// platform, that the build-time makers draw from (the embedded noise
// texture, the water frames, the underwater sound and the game's content),
// so that every build makes the same bytes.
#pragma once

#include <cstdint>

namespace embedgen {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1): the top 53 bits.
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
  // Uniform in [-1, 1).
  double Signed() { return Unit() * 2 - 1; }
  // Uniform in [lo, hi).
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  // Uniform in lo .. hi, both included.
  int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }

 private:
  std::uint64_t state_;
};

}  // namespace embedgen
