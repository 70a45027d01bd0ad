/*
 * Decodes the 124 header bytes after the DDS magic into IDDSInfo's fields. Bytes are taken four at
 * a time in declaration order, assembled little-endian whatever the host's byte order.
 */
#include "engine/texture/dds_info.h"

namespace engine {

const ClassInfo& IDDSInfo::StaticClass() {
  return DescribeClass<IDDSInfo, Object>("IDDSInfo");
}

// 10 words, then 4 keys of 2 words, then 13 words give 31 words, exactly 124 bytes; reordering any
// list shifts every later field.
void IDDSInfo::Read(const std::uint8_t* p) {
  auto next = [&p] {
    const std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                            std::uint32_t(p[3]) << 24;
    p += 4;
    return static_cast<int>(v);
  };
  for (int* f : {&dwSize, &dwFlags, &dwHeight, &dwWidth, &lPitch, &dwDepth, &dwMipMapCount, &dwAlphaBitDepth,
                 &dwReserved, &lpSurface})
    *f = next();
  for (std::vector<int>* key : {&dddckCKDestOverlay, &ddckCKDestBlt, &ddckCKSrcOverlay, &ddckCKSrcBlt}) {
    // Resets each key to two entries before filling, whatever size it had.
    key->assign(2, 0);
    (*key)[0] = next();
    (*key)[1] = next();
  }
  for (int* f : {&ddpf_dwSize, &ddpf_dwFlags, &ddpf_dwFourCC, &ddpf_BitCount, &ddpf_BitMask_0, &ddpf_BitMask_1,
                 &ddpf_BitMask_2, &ddpf_BitMask_3, &ddsCaps1, &ddsCaps2, &ddsCaps3, &ddsCaps4, &dwTextureStage})
    *f = next();
}

}  // namespace engine
