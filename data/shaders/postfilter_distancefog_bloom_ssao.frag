// The post filter with distance fog, bloom and ambient occlusion.
#define TB_DISTANCEFOG
#define TB_BLOOM
#define TB_SSAO
include "postfilter_main.glsl"
