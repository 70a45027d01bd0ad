// The terrain's shadow program: the terrain vertex stage writing only the
// position, the clip vertex and the place on the terrain. Alone it draws
// every tile; terrains with hidden tiles pair it with terrain_shadow.frag.
#define TB_SHADOWPASS
include "terrain.vert"
