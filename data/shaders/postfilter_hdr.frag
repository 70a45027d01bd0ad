// The post filter with HDR.
#define TB_HDR
include "postfilter_main.glsl"
