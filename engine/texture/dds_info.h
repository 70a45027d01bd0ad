// IDDSInfo: the 124 header bytes of a DDS file after its magic, field by
// field as the published layout names them (all 32-bit little-endian).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/class_registry.h"

namespace engine {

class IDDSInfo : public Object {
  ENGINE_CLASS(IDDSInfo)
 public:
  int dwSize = 0;
  int dwFlags = 0;
  int dwHeight = 0;
  int dwWidth = 0;
  int lPitch = 0;
  int dwDepth = 0;
  int dwMipMapCount = 0;
  int dwAlphaBitDepth = 0;
  int dwReserved = 0;
  int lpSurface = 0;
  // The four colour keys, two words each.
  std::vector<int> dddckCKDestOverlay = std::vector<int>(2, 0);
  std::vector<int> ddckCKDestBlt = std::vector<int>(2, 0);
  std::vector<int> ddckCKSrcOverlay = std::vector<int>(2, 0);
  std::vector<int> ddckCKSrcBlt = std::vector<int>(2, 0);
  int ddpf_dwSize = 0;
  int ddpf_dwFlags = 0;
  int ddpf_dwFourCC = 0;
  int ddpf_BitCount = 0;
  int ddpf_BitMask_0 = 0;
  int ddpf_BitMask_1 = 0;
  int ddpf_BitMask_2 = 0;
  int ddpf_BitMask_3 = 0;
  int ddsCaps1 = 0;
  int ddsCaps2 = 0;
  int ddsCaps3 = 0;
  int ddsCaps4 = 0;
  int dwTextureStage = 0;

  // Fills the fields from the 124 bytes that follow the magic.
  void Read(const std::uint8_t* header124);
};

}  // namespace engine
