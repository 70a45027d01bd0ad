// The post filter with ambient occlusion and HDR.
#define TB_SSAO
#define TB_HDR
include "postfilter_main.glsl"
