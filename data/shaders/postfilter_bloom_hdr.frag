// The post filter with bloom and HDR.
#define TB_BLOOM
#define TB_HDR
include "postfilter_main.glsl"
