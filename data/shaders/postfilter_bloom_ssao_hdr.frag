// The post filter with bloom, ambient occlusion and HDR.
#define TB_BLOOM
#define TB_SSAO
#define TB_HDR
include "postfilter_main.glsl"
