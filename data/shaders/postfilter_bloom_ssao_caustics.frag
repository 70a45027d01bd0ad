// The post filter with bloom, ambient occlusion and caustics.
#define TB_BLOOM
#define TB_SSAO
#define TB_CAUSTICS
include "postfilter_main.glsl"
