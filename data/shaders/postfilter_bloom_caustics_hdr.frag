// The post filter with bloom, caustics and HDR.
#define TB_BLOOM
#define TB_CAUSTICS
#define TB_HDR
include "postfilter_main.glsl"
