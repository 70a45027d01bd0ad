// The post filter with ambient occlusion.
#define TB_SSAO
include "postfilter_main.glsl"
