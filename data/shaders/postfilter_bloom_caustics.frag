// The post filter with bloom and caustics.
#define TB_BLOOM
#define TB_CAUSTICS
include "postfilter_main.glsl"
