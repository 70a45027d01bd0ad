// The terrain's vertex stage for painting its colour map: the rectangle
// drawn over the colour map carries the place on the terrain in its texture
// coordinates (0 to 1 from sample 0 to the far edge, x along the terrain's
// x and y along its z), so texel (c, r) of the colour map shows the terrain
// around sample ((c + 0.5) / size * resolution, (r + 0.5) / size *
// resolution). The fragment stage reads the heights itself.
uniform vec3 terrainscale;
uniform float terrainsize;

varying vec2 terrainplace;
varying vec3 worldposition;

void main() {
  gl_Position = ftransform();
  gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;
  float samples = terrainsize / terrainscale.x;
  terrainplace = gl_MultiTexCoord0.xy * samples;
  vec2 world = terrainplace * terrainscale.x - 0.5 * terrainsize;
  worldposition = vec3(world.x, 0.0, world.y);
}
