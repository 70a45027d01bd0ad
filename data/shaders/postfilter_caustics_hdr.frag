// The post filter with caustics and HDR.
#define TB_CAUSTICS
#define TB_HDR
include "postfilter_main.glsl"
