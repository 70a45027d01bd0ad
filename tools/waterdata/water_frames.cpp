#include "water_frames.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "dds_image.h"
#include "split_mix.h"

namespace waterdata {
namespace {

using embedgen::EncodeDDS;
using embedgen::Image;

using Random = embedgen::SplitMix64;

// One wave of a tiling surface: whole cycles (kx, ky) across the texture and
// whole turns of its phase over the frame loop.
struct Wave {
  int kx = 0, ky = 0;
  int turns = 0;
  double amplitude = 0;
  double phase = 0;
};

// Waves up to `maxCycles` cycles across the tile, larger ones weaker, all
// moving roughly the same way (as wind-driven water does).
std::vector<Wave> MakeWaves(std::uint64_t seed, int count, int maxCycles, bool moving) {
  Random random(seed);
  std::vector<Wave> waves;
  const double wind = random.Unit() * 2 * std::numbers::pi;
  while (static_cast<int>(waves.size()) < count) {
    Wave w;
    w.kx = random.Between(-maxCycles, maxCycles);
    w.ky = random.Between(-maxCycles, maxCycles);
    const double k = std::sqrt(double(w.kx * w.kx + w.ky * w.ky));
    if (k < 1) continue;
    // Against the wind they would look wrong; keep the ones that go with it.
    const double along = (w.kx * std::cos(wind) + w.ky * std::sin(wind)) / k;
    if (along < -0.2) continue;
    w.amplitude = 1.0 / std::pow(k, 1.5);
    w.phase = random.Unit() * 2 * std::numbers::pi;
    // Shorter waves travel through more cycles over the loop; a wave that
    // stands still would show as a fixed pattern.
    w.turns = moving ? std::max(1, static_cast<int>(std::lround(std::sqrt(k)))) : 0;
    waves.push_back(w);
  }
  return waves;
}

// The slope (dh/du, dh/dv) of the surface at (u, v) in tile units at time t
// (0 .. 1 over the loop).
void Slope(const std::vector<Wave>& waves, double u, double v, double t, double& du, double& dv) {
  du = dv = 0;
  for (const Wave& w : waves) {
    const double a = 2 * std::numbers::pi * (w.kx * u + w.ky * v + w.turns * t) + w.phase;
    const double s = -w.amplitude * 2 * std::numbers::pi * std::sin(a);
    du += s * w.kx;
    dv += s * w.ky;
  }
}

std::uint8_t Pack(double v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v * 0.5 + 0.5, 0.0, 1.0) * 255));
}

// The normal map of a surface: slopes scaled so the steepest texels lean by
// about 45 degrees.
std::vector<std::uint8_t> NormalMap(const std::vector<Wave>& waves, double t, double steepness) {
  Image image(kTextureSize, kTextureSize, 4);
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      double du = 0, dv = 0;
      Slope(waves, (x + 0.5) / kTextureSize, (y + 0.5) / kTextureSize, t, du, dv);
      double nx = -du * steepness, ny = -dv * steepness, nz = 1;
      const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
      nx /= length, ny /= length, nz /= length;
      std::uint8_t* p = image.At(x, y);
      p[0] = Pack(nz);  // B
      p[1] = Pack(ny);  // G
      p[2] = Pack(nx);  // R
      p[3] = 255;
    }
  }
  return EncodeDDS(image);
}

double SumOfAmplitudes(const std::vector<Wave>& waves) {
  double sum = 0;
  for (const Wave& w : waves) sum += w.amplitude * 2 * std::numbers::pi * std::sqrt(double(w.kx * w.kx + w.ky * w.ky));
  return sum;
}

void CheckFrame(int frame) {
  if (frame < 0 || frame >= kFrames) throw std::runtime_error("no frame " + std::to_string(frame));
}

}  // namespace

std::vector<std::uint8_t> WaterFrame(int frame, std::uint64_t seed) {
  CheckFrame(frame);
  const std::vector<Wave> waves = MakeWaves(seed, 24, 6, true);
  return NormalMap(waves, double(frame) / kFrames, 1.0 / SumOfAmplitudes(waves) * 2.0);
}

std::vector<std::uint8_t> WobbleTexture(std::uint64_t seed) {
  const std::vector<Wave> waves = MakeWaves(seed, 12, 4, false);
  return NormalMap(waves, 0, 1.0 / SumOfAmplitudes(waves) * 1.5);
}

std::vector<std::uint8_t> CausticsFrame(int frame, std::uint64_t seed) {
  CheckFrame(frame);
  const std::vector<Wave> waves = MakeWaves(seed, 16, 4, true);
  const double t = double(frame) / kFrames;
  // Rays fall straight down through the surface on a grid finer than the
  // texture; each lands displaced by the slope where it entered (the bend
  // of the ray over the depth below) and adds its light to the four
  // texels around that point, wrapping at the edges.
  constexpr int kRaysPerSide = 4 * kTextureSize;
  const double bend = 0.35 / SumOfAmplitudes(waves) / 2.0;
  std::vector<double> light(std::size_t(kTextureSize) * kTextureSize, 0.0);
  const auto wrap = [](int i) { return ((i % kTextureSize) + kTextureSize) % kTextureSize; };
  for (int y = 0; y < kRaysPerSide; ++y) {
    for (int x = 0; x < kRaysPerSide; ++x) {
      const double u = (x + 0.5) / kRaysPerSide, v = (y + 0.5) / kRaysPerSide;
      double du = 0, dv = 0;
      Slope(waves, u, v, t, du, dv);
      const double px = (u - du * bend) * kTextureSize - 0.5, py = (v - dv * bend) * kTextureSize - 0.5;
      const double fx = std::floor(px), fy = std::floor(py);
      const double ax = px - fx, ay = py - fy;
      const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
      light[std::size_t(wrap(iy)) * kTextureSize + wrap(ix)] += (1 - ax) * (1 - ay);
      light[std::size_t(wrap(iy)) * kTextureSize + wrap(ix + 1)] += ax * (1 - ay);
      light[std::size_t(wrap(iy + 1)) * kTextureSize + wrap(ix)] += (1 - ax) * ay;
      light[std::size_t(wrap(iy + 1)) * kTextureSize + wrap(ix + 1)] += ax * ay;
    }
  }
  // 16 rays reach a texel on average; the bright lines are several times
  // that. Light below half the average shows as dark, the lines as bright.
  const double mean = double(kRaysPerSide) * kRaysPerSide / (double(kTextureSize) * kTextureSize);
  Image image(kTextureSize, kTextureSize, 3);
  for (int y = 0; y < kTextureSize; ++y) {
    for (int x = 0; x < kTextureSize; ++x) {
      const double l = light[std::size_t(y) * kTextureSize + x] / mean;
      const double c = std::clamp((l - 0.5) / 2.5, 0.0, 1.0);
      const auto byte = static_cast<std::uint8_t>(std::lround(std::sqrt(c) * 255));
      std::uint8_t* p = image.At(x, y);
      p[0] = p[1] = p[2] = byte;
    }
  }
  return EncodeDDS(image);
}

}  // namespace waterdata
