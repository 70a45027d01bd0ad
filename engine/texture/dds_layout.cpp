/*
 * Computes where each mip level of a DDS file lies and which levels a texture upload uses.
 * DDSLevelChain gives per-level sizes that both the writer and PlanDDS use, so the two agree on
 * offsets. PlanDDS checks the header, picks the GL target and formats, then walks faces and levels
 * in file order. It checks every level against the data length before recording an upload, and
 * drops large levels by texture quality.
 */
#include "engine/texture/dds_layout.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>

namespace engine {
namespace {

constexpr std::uint32_t kFourCCFlag = 0x4, kAlphaPixelsFlag = 0x1;
constexpr std::uint32_t kCapsComplex = 0x8;
constexpr std::uint32_t kCaps2CubeMap = 0x200, kCaps2FirstFace = 0x400, kCaps2Volume = 0x200000;

constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
  return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16 |
         std::uint32_t(std::uint8_t(d)) << 24;
}

// Level `index` (from 0) is kept from level quality - 1 on; the quality is
// any int a host or script set, so the comparison adds to the small index
// instead of subtracting from it.
bool KeepLevel(int index, int last, int quality, int w, int h) {
  // With quality 3 and a 512 x 512 file of 10 levels, indices 0 and 1 are dropped and 128 x 128
  // becomes GL level 0; quality 1 or less keeps every level.
  return index + 1 >= quality || index == last || w <= 64 || h <= 64;
}

}  // namespace

// Example: 12 x 8 compressed with 8-byte blocks gives 12x8 = 3*2*8 = 48, 6x4 = 16, 3x2 = 8, 1x1 =
// 8 bytes.
std::vector<DDSLevelSize> DDSLevelChain(int width, int height, int count, int unitBytes, bool compressed) {
  std::vector<DDSLevelSize> chain;
  chain.reserve(static_cast<std::size_t>(std::max(count, 0)));
  int w = width, h = height;
  for (int i = 0; i < count; ++i) {
    // Level 0 keeps the given size; each later level halves but never reaches 0, so a 1-pixel side
    // stays 1.
    if (i > 0) w = std::max(1, w / 2), h = std::max(1, h / 2);
    DDSLevelSize s{w, h, 0};
    if (compressed)
      s.bytes = static_cast<std::size_t>((w + 3) / 4) * static_cast<std::size_t>((h + 3) / 4) *
                static_cast<std::size_t>(unitBytes);
    else
      s.bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(unitBytes);
    chain.push_back(s);
  }
  return chain;
}

bool PlanDDS(const IDDSInfo& info, std::size_t dataLength, int quality, int maxTextureSize, DDSPlan& plan) {
  // Starts from an empty plan so a reused DDSPlan carries no uploads from an earlier file.
  plan = DDSPlan{};
  // The header holds signed ints; as unsigned, a negative width becomes huge and fails the size
  // checks below.
  const auto width = static_cast<std::uint32_t>(info.dwWidth), height = static_cast<std::uint32_t>(info.dwHeight);
  const auto pfFlags = static_cast<std::uint32_t>(info.ddpf_dwFlags);
  const auto caps1 = static_cast<std::uint32_t>(info.ddsCaps1), caps2 = static_cast<std::uint32_t>(info.ddsCaps2);
  if (width == 0 || height == 0) return false;
  // A maxTextureSize of 0 or less disables this limit.
  if (maxTextureSize > 0 && (width > static_cast<std::uint32_t>(maxTextureSize) ||
                             height > static_cast<std::uint32_t>(maxTextureSize)))
    return false;
  if (width > 0x10000 || height > 0x10000) return false;  // no card takes more; keeps sizes small
  // A mip count of 0 or negative means one level.
  const int levels = std::max(1, info.dwMipMapCount);
  if (levels > 32) return false;
  if ((caps2 & kCaps2Volume) == kCaps2Volume) return false;
  // A cube needs both the complex cap and the cube-map bit; either alone is read as 2D.
  const bool cube = (caps1 & kCapsComplex) && (caps2 & kCaps2CubeMap);
  if (!cube && height == 1) return false;
  if (cube && width != height) return false;

  plan.compressed = (pfFlags & kFourCCFlag) != 0;
  const bool alpha = (pfFlags & kAlphaPixelsFlag) != 0;
  // Bytes per 4x4 block when compressed, per pixel otherwise; it feeds DDSLevelChain.
  int unit = 0;
  if (plan.compressed) {
    const auto fourcc = static_cast<std::uint32_t>(info.ddpf_dwFourCC);
    if (fourcc == FourCC('D', 'X', 'T', '1')) {
      plan.internalFormat = alpha ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
      unit = 8;
    } else if (fourcc == FourCC('D', 'X', 'T', '3')) {
      plan.internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
      unit = 16;
    } else if (fourcc == FourCC('D', 'X', 'T', '5')) {
      plan.internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
      unit = 16;
    } else {
      return false;
    }
  } else {
    // Uncompressed data is taken in blue-green-red(-alpha) byte order, the order the writer
    // stores.
    plan.internalFormat = alpha ? GL_RGBA8 : GL_RGB8;
    plan.pixelFormat = alpha ? GL_BGRA : GL_BGR;
    unit = alpha ? 4 : 3;
  }
  plan.target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  plan.fileLevels = levels;
  plan.width = static_cast<int>(width);
  plan.height = static_cast<int>(height);

  // Compressed cube maps keep every level; everything else drops by quality.
  const bool skipping = !(cube && plan.compressed);
  // One chain serves all six faces, since faces are laid out one after another, each with the full
  // chain.
  const auto chain = DDSLevelChain(plan.width, plan.height, levels, unit, plan.compressed);
  std::size_t offset = 0;
  for (int face = 0; face < (cube ? 6 : 1); ++face) {
    // Faces 0 to 5 need bits 0x400 to 0x8000 in caps2.
    if (cube && !(caps2 & (kCaps2FirstFace << face))) return false;
    int glLevel = 0;
    for (int i = 0; i < levels; ++i) {
      const DDSLevelSize& s = chain[static_cast<std::size_t>(i)];
      // Tests s.bytes against dataLength first so the subtraction cannot wrap.
      if (s.bytes > dataLength || offset > dataLength - s.bytes) return false;
      if (!skipping || KeepLevel(i, levels - 1, quality, s.width, s.height)) {
        // The first kept level, not the file's first, sets the texture size.
        if (glLevel == 0) plan.width = s.width, plan.height = s.height;
        plan.uploads.push_back({face, glLevel, s.width, s.height, offset, s.bytes});
        ++glLevel;
      }
      // Dropped levels still advance the offset, keeping later levels where the file put them.
      offset += s.bytes;
    }
    // Set on every face; each face gets the same count because the chain and quality are shared.
    plan.definedLevels = glLevel;
  }
  return true;
}

}  // namespace engine
