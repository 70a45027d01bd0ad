// The post filter with distance fog, ambient occlusion and HDR.
#define TB_DISTANCEFOG
#define TB_SSAO
#define TB_HDR
include "postfilter_main.glsl"
