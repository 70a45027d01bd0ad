// The post filter with ambient occlusion and caustics.
#define TB_SSAO
#define TB_CAUSTICS
include "postfilter_main.glsl"
