#include "engine/texture/dds_info.h"

namespace engine {

const ClassInfo& IDDSInfo::StaticClass() {
  return DescribeClass<IDDSInfo, Object>("IDDSInfo", [](auto& c) {
    c.template Field<&IDDSInfo::dwSize>("dwSize");
    c.template Field<&IDDSInfo::dwFlags>("dwFlags");
    c.template Field<&IDDSInfo::dwHeight>("dwHeight");
    c.template Field<&IDDSInfo::dwWidth>("dwWidth");
    c.template Field<&IDDSInfo::lPitch>("lPitch");
    c.template Field<&IDDSInfo::dwDepth>("dwDepth");
    c.template Field<&IDDSInfo::dwMipMapCount>("dwMipMapCount");
    c.template Field<&IDDSInfo::dwAlphaBitDepth>("dwAlphaBitDepth");
    c.template Field<&IDDSInfo::dwReserved>("dwReserved");
    c.template Field<&IDDSInfo::lpSurface>("lpSurface");
    c.template Field<&IDDSInfo::dddckCKDestOverlay>("dddckCKDestOverlay");
    c.template Field<&IDDSInfo::ddckCKDestBlt>("ddckCKDestBlt");
    c.template Field<&IDDSInfo::ddckCKSrcOverlay>("ddckCKSrcOverlay");
    c.template Field<&IDDSInfo::ddckCKSrcBlt>("ddckCKSrcBlt");
    c.template Field<&IDDSInfo::ddpf_dwSize>("ddpf_dwSize");
    c.template Field<&IDDSInfo::ddpf_dwFlags>("ddpf_dwFlags");
    c.template Field<&IDDSInfo::ddpf_dwFourCC>("ddpf_dwFourCC");
    c.template Field<&IDDSInfo::ddpf_BitCount>("ddpf_BitCount");
    c.template Field<&IDDSInfo::ddpf_BitMask_0>("ddpf_BitMask_0");
    c.template Field<&IDDSInfo::ddpf_BitMask_1>("ddpf_BitMask_1");
    c.template Field<&IDDSInfo::ddpf_BitMask_2>("ddpf_BitMask_2");
    c.template Field<&IDDSInfo::ddpf_BitMask_3>("ddpf_BitMask_3");
    c.template Field<&IDDSInfo::ddsCaps1>("ddsCaps1");
    c.template Field<&IDDSInfo::ddsCaps2>("ddsCaps2");
    c.template Field<&IDDSInfo::ddsCaps3>("ddsCaps3");
    c.template Field<&IDDSInfo::ddsCaps4>("ddsCaps4");
    c.template Field<&IDDSInfo::dwTextureStage>("dwTextureStage");
  });
}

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
    key->assign(2, 0);
    (*key)[0] = next();
    (*key)[1] = next();
  }
  for (int* f : {&ddpf_dwSize, &ddpf_dwFlags, &ddpf_dwFourCC, &ddpf_BitCount, &ddpf_BitMask_0, &ddpf_BitMask_1,
                 &ddpf_BitMask_2, &ddpf_BitMask_3, &ddsCaps1, &ddsCaps2, &ddsCaps3, &ddsCaps4, &dwTextureStage})
    *f = next();
}

}  // namespace engine
