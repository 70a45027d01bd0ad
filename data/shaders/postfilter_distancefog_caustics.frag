// The post filter with distance fog and caustics.
#define TB_DISTANCEFOG
#define TB_CAUSTICS
include "postfilter_main.glsl"
