// The post filter with ambient occlusion, caustics and HDR.
#define TB_SSAO
#define TB_CAUSTICS
#define TB_HDR
include "postfilter_main.glsl"
