// TTerrain's samples: writing and reading them, bilinear elevation, normals,
// the whole-terrain edits and the sector boxes that follow the heights.
#include <algorithm>
#include <cmath>
#include <random>

#include "engine/terrain/terrain.h"

namespace engine {

namespace {

// Samples are stored row by row, with x as the column: at resolution 1025, sample (3, 2) is
// element 3 + 2 * 1025 = 2053. The sum is done in size_t so large maps do not overflow int.
std::size_t Index(int x, int y, int resolution) {
  return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(resolution);
}

// The stored form of a height in 0..1: truncated toward zero and clamped.
std::uint16_t Quantise(float height) {
  // The product is clamped while it is still a double, so no out-of-range value is narrowed. For
  // example, 0.5 gives 32767.5 and is stored as 32767, 1.2 is stored as 65535 and -0.1 is stored
  // as 0.
  const double v = std::trunc(double(height) * 65535.0);
  return static_cast<std::uint16_t>(std::clamp(v, 0.0, 65535.0));
}

// Linear blend: t = 0 gives a, t = 1 gives b, and 0.25 takes a quarter of the way from a to b.
TVec3 Blend(const TVec3& a, const TVec3& b, float t) { return a * (1 - t) + b * t; }

}  // namespace

// Writes to a sample outside the map, a non-finite height, or a terrain without samples are
// ignored. A nonzero update sends this one texel to the height map. Bulk edits pass 0 and upload
// the whole map once at the end.
void TTerrain::SetHeight(int x, int y, float height, int update) {
  std::uint16_t* samples = Samples();
  if (!samples || x < 0 || y < 0 || x >= resolution || y >= resolution || !std::isfinite(height)) return;
  const std::uint16_t v = Quantise(height);
  samples[Index(x, y, resolution)] = v;
  if (update) UpdateHeightmap(x, y, 1, 1);
  // The boxes grow by the height as stored, never shrink here.
  const float world = static_cast<float>(v) / kFullHeight * scale.y;
  TSector* touched[4] = {};
  // A sample on a sector seam belongs to up to four sectors, and each of them must cover it.
  const int n = GetSectorAtPoints(x, y, touched);
  for (int i = 0; i < n; ++i) touched[i]->GrowHeight(world);
}

float TTerrain::GetHeight(int x, int y) const {
  const std::uint16_t* samples = Samples();
  // With no samples the terrain reads as flat. Coordinates outside the map clamp to the nearest
  // edge sample, so neighbour lookups at the border need no checks.
  if (!samples || resolution <= 0) return 0;
  x = std::clamp(x, 0, resolution - 1);
  y = std::clamp(y, 0, resolution - 1);
  return static_cast<float>(samples[Index(x, y, resolution)]) / kFullHeight;
}

float TTerrain::GetElevation(float x, float z) const {
  if (!HasHeightField() || !std::isfinite(x) || !std::isfinite(z)) return 0;
  // Converts world x/z to sample units with the terrain centred on the origin. With size 1024 and
  // meterspertile 1, x = -512 maps to hx = 0 and x = 0 maps to hx = 512.
  const double hx = (double(x) + size / 2) / meterspertile, hz = (double(z) + size / 2) / meterspertile;
  // Because the test is negated, it also rejects NaN. hx equal to resolution is allowed: x1 then
  // reaches resolution, and GetHeight clamps it to the last sample.
  if (!(hx >= 0 && hz >= 0 && hx <= resolution && hz <= resolution)) return 0;
  // On a whole coordinate, floor and ceil agree, so fx is 0 and the sample's own height comes
  // back.
  const int x0 = static_cast<int>(std::floor(hx)), x1 = static_cast<int>(std::ceil(hx));
  const int z0 = static_cast<int>(std::floor(hz)), z1 = static_cast<int>(std::ceil(hz));
  const double h00 = GetHeight(x0, z0), h10 = GetHeight(x1, z0), h01 = GetHeight(x0, z1), h11 = GetHeight(x1, z1);
  const double fx = hx - x0, fz = hz - z0;
  // Bilinear blend of the four corners, scaled to world height. With fx = 0.25 and fz = 0, the
  // result is 0.75 * h00 + 0.25 * h10.
  return static_cast<float>(((h11 * fx + h01 * (1 - fx)) * fz + (h10 * fx + h00 * (1 - fx)) * (1 - fz)) * scale.y);
}

// Leaves out untouched when the sample is outside the map or there is no height field, so callers
// preset it. Eight neighbours are weighted, with diagonals at w = 1/sqrt(2). s = 1 + 2w makes each
// side's three weights sum to 1. nx is the left side minus the right side, and nz is row y-1 minus
// row y+1.
void TTerrain::GetNormal(int x, int y, TVec3& out) const {
  if (!HasHeightField() || x < 0 || y < 0 || x >= resolution || y >= resolution) return;
  const double a = GetHeight(x - 1, y - 1), b = GetHeight(x, y - 1), c = GetHeight(x + 1, y - 1);
  const double d = GetHeight(x - 1, y), e = GetHeight(x + 1, y);
  const double f = GetHeight(x - 1, y + 1), g = GetHeight(x, y + 1), h = GetHeight(x + 1, y + 1);
  const double w = 0.7071068, s = 2.4142136;
  double nx = (a * w + d + f * w) / s - (c * w + e + h * w) / s;
  double nz = (a * w + b + c * w) / s - (f * w + g + h * w) / s;
  // Takes ny from a unit length before scaling. The clamp keeps the root real: nx = 0.6 and nz = 0
  // give ny = 0.8.
  double ny = std::sqrt(1 - std::min(std::max(nx * nx + nz * nz, 0.0), 1.0));
  // Uses the same factor the normal pass passes as normalscale. With scale.y 255 and meterspertile
  // 100, k is 1 and the vector is unchanged. A smaller k raises ny and flattens the normal. When k
  // is 0, the vector from the line above is kept.
  const double k = 100.0 * scale.y / meterspertile / 255.0;
  if (k != 0) {
    ny /= k;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0) nx /= length, ny /= length, nz /= length;
  }
  out = {static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz)};
}

// Blends the normals of the four surrounding samples with the same weights GetElevation uses, then
// renormalises. It returns straight up outside the map or when the blend has zero length.
TVec3 TTerrain::CalcNormal(float x, float z) const {
  const TVec3 up{0, 1, 0};
  if (!HasHeightField() || !std::isfinite(x) || !std::isfinite(z)) return up;
  const double hx = (double(x) + size / 2) / meterspertile, hz = (double(z) + size / 2) / meterspertile;
  if (!(hx >= 0 && hz >= 0 && hx <= resolution && hz <= resolution)) return up;
  // x1 and z1 are capped at resolution - 1 because GetNormal rejects a sample at resolution and
  // would leave up in place.
  const int x0 = std::max(0, static_cast<int>(std::floor(hx))),
            x1 = std::min(resolution - 1, static_cast<int>(std::ceil(hx)));
  const int z0 = std::max(0, static_cast<int>(std::floor(hz))),
            z1 = std::min(resolution - 1, static_cast<int>(std::ceil(hz)));
  TVec3 n00 = up, n10 = up, n01 = up, n11 = up;
  GetNormal(x0, z0, n00);
  GetNormal(x1, z0, n10);
  GetNormal(x0, z1, n01);
  GetNormal(x1, z1, n11);
  const float fx = static_cast<float>(hx - x0), fz = static_cast<float>(hz - z0);
  const TVec3 n = Blend(Blend(n00, n10, fx), Blend(n01, n11, fx), fz);
  const float length = n.Length();
  return length > 0 ? n * (1 / length) : up;
}

// Each sample becomes the mean of its up to four direct neighbours, not counting itself. Progress
// is reported only when the whole percent rises, so there are at most 100 calls. For a 10×10 map
// and one pass, each sample is one percent.
void TTerrain::Smooth(int passes, ProgressFn progress) {
  if (!HasHeightField() || passes <= 0) return;
  const double total = double(resolution) * resolution * passes;
  double done = 0;
  int reported = 0;
  for (int pass = 0; pass < passes; ++pass)
    for (int x = 0; x < resolution; ++x)
      for (int y = 0; y < resolution; ++y) {
        // The mean of the neighbours, written at once: later samples of the
        // same pass see the new value.
        double sum = 0;
        int count = 0;
        // Corners have two neighbours and edge samples three. On a 1×1 map count stays 0 and the
        // sample is kept.
        if (x >= 1) sum += GetHeight(x - 1, y), ++count;
        if (x < resolution - 1) sum += GetHeight(x + 1, y), ++count;
        if (y > 0) sum += GetHeight(x, y - 1), ++count;
        if (y < resolution - 1) sum += GetHeight(x, y + 1), ++count;
        if (count > 0) SetHeight(x, y, static_cast<float>(sum / count), 0);
        if (progress) {
          done += 1;
          const int percent = static_cast<int>(done / total * 100);
          if (percent > reported) {
            reported = percent;
            progress(static_cast<float>(percent) / 100.0f);
          }
        }
      }
  // One upload of the whole map, seams included, instead of a texel each.
  UpdateHeightmap(-1, -1, 1, 1);
}

void TTerrain::AddNoise(float weight, float range) {
  if (!HasHeightField()) return;
  // The generator is seeded once per process and shared by every terrain and every call.
  static std::minstd_rand random(std::random_device{}());
  for (int x = 0; x < resolution; ++x)
    for (int y = 0; y < resolution; ++y) {
      const float r = range > 0 ? std::uniform_real_distribution<float>(0, range)(random) : 0;
      // Blends each height toward a random value in [0, range). With h = 0.4, weight 0.5 and r =
      // 0.8, the result is 0.6. If range is 0 or less, heights are just scaled by 1 - weight.
      // Writes use update 0, so the height map on the card is not refreshed here.
      SetHeight(x, y, GetHeight(x, y) * (1 - weight) + r * weight, 0);
    }
}

// Heights are in 0..1 units. Factor 2 turns 0.6 into 1.2, which is stored as 65535. A non-finite
// product is skipped by SetHeight.
void TTerrain::Scalet(float factor) {
  for (int x = 0; x < resolution && HasHeightField(); ++x)
    for (int y = 0; y < resolution; ++y) SetHeight(x, y, GetHeight(x, y) * factor, 0);
}

// The offset is in 0..1 units, and the results clamp the same way when stored.
void TTerrain::Translatet(float offset) {
  for (int x = 0; x < resolution && HasHeightField(); ++x)
    for (int y = 0; y < resolution; ++y) SetHeight(x, y, GetHeight(x, y) + offset, 0);
}

// Reads resolution² samples from the pointer. Afterwards the height map, the normals and every
// sector box are rebuilt from the new data.
void TTerrain::SetHeightData(const std::uint16_t* samples) {
  std::uint16_t* own = Samples();
  if (!own || !samples) return;
  std::copy_n(samples, static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution), own);
  UpdateHeightmap(-1, -1, 1, 1);
  UpdateNormals(-1, -1, 1, 1);
  UpdateSectorAABBs();
}

// The out array must hold four entries. The return value is how many of them were filled.
int TTerrain::GetSectorAtPoints(int x, int y, TSector* out[4]) const {
  if (x < 0 || y < 0 || x >= resolution || y >= resolution) return 0;
  // For example, with a sector resolution of 64, sample (64, 10) gives sx = 1 and rx = 0. Its
  // sectors are (1, 0) and (0, 0).
  const int sx = x / kSectorResolution, sy = y / kSectorResolution;
  const int rx = x - kSectorResolution * sx, ry = y - kSectorResolution * sy;
  // The sample's own sector first, then those whose far edges it lies on. A
  // sample on the far edge of the last whole sector has no sector of its
  // own, only those.
  const bool left = rx == 0 && sx > 0, below = ry == 0 && sy > 0;
  TSector* const holders[4] = {Sector(sx, sy), left && below ? Sector(sx - 1, sy - 1) : nullptr,
                               left ? Sector(sx - 1, sy) : nullptr, below ? Sector(sx, sy - 1) : nullptr};
  int n = 0;
  for (TSector* s : holders)
    if (s) out[n++] = s;
  return n;
}

// Returns 1 only for a sample shared by more than one sector.
int TTerrain::VertexIsSeam(int x, int y) const {
  if (sectors == 0) return 0;
  TSector* out[4] = {};
  return GetSectorAtPoints(x, y, out) > 1 ? 1 : 0;
}

void TTerrain::UpdateSectorAABBs() {
  // Recomputes each box from its sector's current heights. Unlike SetHeight, this can also shrink
  // a box.
  for (const Ref<TSector>& s : sector) s->UpdateAABB();
}

}  // namespace engine
