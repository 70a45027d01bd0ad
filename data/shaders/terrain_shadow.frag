// The shadow pass of a terrain with hidden tiles: a hidden tile (0 in the
// visibility map on unit 11, texel (x, y) for the tile from sample (x, y) to
// (x + 1, y + 1)) casts no shadow. Only the depth counts.
uniform sampler2D texture11;
uniform vec3 terrainscale;
uniform float terrainsize;

varying vec2 terrainplace;

void main() {
  float samples = terrainsize / terrainscale.x;
  if (texture2D(texture11, (floor(terrainplace) + 0.5) / samples).r < 0.5) discard;
  gl_FragColor = vec4(1.0);
}
