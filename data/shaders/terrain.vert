// The terrain's vertex stage. Every instance is one sector: its matrix
// arrives as for meshes (the columns of "instancematrix" are the rows i, j,
// k and t) and only its translation, the sector's origin in world units, is
// used. The patch's vertices are (x, 0, z) in tiles, 0 to 64 across the
// sector; "terrainscale" gives the world units per tile (x) and the height
// of a full sample (y), "terrainsize" the terrain's width in world units.
// Heights come from the height map on unit 15, whose texel (x, y) holds
// sample (x, y) as sample / 65535, sampled nearest.
//
// Variants include this file after their own defines: TB_SHADOWPASS writes
// only the position, the clip vertex and the place on the terrain.
#ifdef TB_INSTANCED
#extension GL_ARB_draw_instanced : enable
uniform mat4 instancematrix[TB_MAX_PASS_SIZE];
#define TB_INSTANCE_MATRIX instancematrix[gl_InstanceIDARB]
#else
uniform mat4 instancematrix;
#define TB_INSTANCE_MATRIX instancematrix
#endif

uniform sampler2D texture15;
uniform vec3 terrainscale;
uniform float terrainsize;

// The place on the terrain in samples: sample (x, y) is at (x, y).
varying vec2 terrainplace;
#ifndef TB_SHADOWPASS
varying vec3 worldposition;
#endif

void main() {
  vec3 origin = TB_INSTANCE_MATRIX[3].xyz;
  float tile = terrainscale.x;
  float samples = terrainsize / tile;
  vec2 world = origin.xz + gl_Vertex.xz * tile;
  vec2 place = (world + 0.5 * terrainsize) / tile;
  float height = texture2DLod(texture15, (place + 0.5) / samples, 0.0).r * terrainscale.y;
  vec4 position = vec4(world.x, height, world.y, 1.0);

  vec4 eye = gl_ModelViewMatrix * position;
  // User clip planes are given in eye space.
  gl_ClipVertex = eye;
  gl_Position = gl_ProjectionMatrix * eye;
  terrainplace = place;
#ifndef TB_SHADOWPASS
  worldposition = position.xyz;
#endif
}
