// The post filter with distance fog and ambient occlusion.
#define TB_DISTANCEFOG
#define TB_SSAO
include "postfilter_main.glsl"
