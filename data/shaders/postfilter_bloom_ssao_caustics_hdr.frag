// The post filter with bloom, ambient occlusion, caustics and HDR.
#define TB_BLOOM
#define TB_SSAO
#define TB_CAUSTICS
#define TB_HDR
include "postfilter_main.glsl"
