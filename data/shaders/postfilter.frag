// The post filter with nothing added.
include "postfilter_main.glsl"
