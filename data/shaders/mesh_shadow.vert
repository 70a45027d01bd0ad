// The default shadow program: the mesh vertex stage writing only position,
// clip vertex, colour and texture coordinates (no fragment stage).
#define TB_SHADOWPASS
include "mesh.vert"
