// The post filter with distance fog.
#define TB_DISTANCEFOG
include "postfilter_main.glsl"
