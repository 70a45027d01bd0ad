// The post filter with caustics.
#define TB_CAUSTICS
include "postfilter_main.glsl"
