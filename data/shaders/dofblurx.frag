// Depth of field, first pass: the blur amount from the depth, blurred across
// with the image (dof_main.glsl; DOFMODE 1 is the far variant).
#define TB_DOF_ACROSS
include "dof_main.glsl"
