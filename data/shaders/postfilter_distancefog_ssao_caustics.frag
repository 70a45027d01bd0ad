// The post filter with distance fog, ambient occlusion and caustics.
#define TB_DISTANCEFOG
#define TB_SSAO
#define TB_CAUSTICS
include "postfilter_main.glsl"
