// The post filter with distance fog, caustics and HDR.
#define TB_DISTANCEFOG
#define TB_CAUSTICS
#define TB_HDR
include "postfilter_main.glsl"
