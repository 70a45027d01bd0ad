// The post filter with bloom.
#define TB_BLOOM
include "postfilter_main.glsl"
