// The fragment stage of the mesh programs: the geometry-buffer writer.
//   colour 0: albedo (surface colour times instance colour, times texture 0
//             with TB_DIFFUSE) and its alpha
//   colour 1: the eye-space normal * 0.5 + 0.5, and the gloss
//   colour 2: the material's specular and gloss
//   colour 3: glow (none)
// Targets the current buffer lacks are dropped, so the same program draws
// into a plain buffer too.
#ifdef TB_DIFFUSE
uniform sampler2D texture0;
#endif
uniform float specular;
uniform float gloss;

varying vec3 eyenormal;
varying vec4 surfacecolor;

void main() {
  vec4 albedo = surfacecolor;
#ifdef TB_DIFFUSE
  albedo *= texture2D(texture0, gl_TexCoord[0].xy);
#endif
  vec3 normal = normalize(eyenormal);
  gl_FragData[0] = albedo;
  gl_FragData[1] = vec4(normal * 0.5 + 0.5, gloss);
  gl_FragData[2] = vec4(specular, gloss, 0.0, 1.0);
  gl_FragData[3] = vec4(0.0);
}
