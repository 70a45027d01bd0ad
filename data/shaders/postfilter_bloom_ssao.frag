// The post filter with bloom and ambient occlusion.
#define TB_BLOOM
#define TB_SSAO
include "postfilter_main.glsl"
