// The post filter with distance fog and HDR.
#define TB_DISTANCEFOG
#define TB_HDR
include "postfilter_main.glsl"
