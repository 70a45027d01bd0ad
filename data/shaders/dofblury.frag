// Depth of field, second pass: the image and its blur amount blurred down
// (dof_main.glsl).
include "dof_main.glsl"
