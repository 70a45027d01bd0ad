// The post filter with distance fog and bloom.
#define TB_DISTANCEFOG
#define TB_BLOOM
include "postfilter_main.glsl"
