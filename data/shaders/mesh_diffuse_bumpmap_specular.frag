// Materials with a diffuse texture (unit 0) and a normal map (unit 1): the
// geometry-buffer writer of mesh.frag with the normal taken from the map in
// the surface's tangent frame. The vertex stage supplies the eye-space
// normal, tangent and binormal and the surface colour; the billboards of
// vegetation use it with their atlas (billboard.vert).
//   colour 0: albedo (surface colour times texture 0) and its alpha
//   colour 1: the eye-space normal * 0.5 + 0.5, and the gloss
//   colour 2: the material's specular and gloss
//   colour 3: glow (none)
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform float specular;
uniform float gloss;

varying vec3 eyenormal;
varying vec3 eyetangent;
varying vec3 eyebinormal;
varying vec4 surfacecolor;

void main() {
  vec4 albedo = surfacecolor * texture2D(texture0, gl_TexCoord[0].xy);
  vec3 m = texture2D(texture1, gl_TexCoord[0].xy).xyz * 2.0 - 1.0;
  vec3 normal = normalize(eyetangent * m.x + eyebinormal * m.y + eyenormal * m.z + vec3(0.0, 0.0, 1e-5));
  gl_FragData[0] = albedo;
  gl_FragData[1] = vec4(normal * 0.5 + 0.5, gloss);
  gl_FragData[2] = vec4(specular, gloss, 0.0, 1.0);
  gl_FragData[3] = vec4(0.0);
}
