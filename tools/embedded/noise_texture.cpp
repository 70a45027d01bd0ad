#include "noise_texture.h"

#include <cmath>
#include <stdexcept>

#include "dds_image.h"
#include "split_mix.h"

namespace embedgen {
namespace {

constexpr int kSize = 128;

std::uint8_t Pack(double v) { return static_cast<std::uint8_t>(std::lround((v * 0.5 + 0.5) * 255.0)); }

}  // namespace

std::vector<std::uint8_t> MakeNoiseTexture(std::uint64_t seed) {
  SplitMix64 random(seed);
  Image image(kSize, kSize, 3);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // A direction uniform over the sphere: a point of the cube taken only
      // when it lies inside the unit ball, then normalised.
      double v[3], length2 = 0;
      do {
        for (double& c : v) c = random.Signed();
        length2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
      } while (length2 > 1.0 || length2 < 1e-6);
      const double length = std::sqrt(length2);
      std::uint8_t* p = image.At(x, y);
      p[0] = Pack(v[2] / length);  // B
      p[1] = Pack(v[1] / length);  // G
      p[2] = Pack(v[0] / length);  // R
    }
  }
  std::vector<std::uint8_t> file = EncodeDDS(image);
  if (file.size() != kNoiseDDSBytes) throw std::runtime_error("the noise texture does not have its fixed size");
  return file;
}

}  // namespace embedgen
