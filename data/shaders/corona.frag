// The corona program's fragment stage: the colour times the glow texture on
// unit 0 (the material's, else the engine's soft round one). Into a
// geometry buffer the colour is the albedo and the glow adds what the
// ambient light leaves out; the normal and specular targets receive nothing
// (alpha 0, added as 0). Into a plain target only the first output counts.
uniform sampler2D texture0;

void main() {
  vec4 colour = gl_Color * texture2D(texture0, gl_TexCoord[0].xy);
  vec3 ambient = clamp(gl_LightSource[0].ambient.rgb, 0.0, 1.0);
  gl_FragData[0] = colour;
  gl_FragData[1] = vec4(0.0);
  gl_FragData[2] = vec4(0.0);
  gl_FragData[3] = vec4(colour.rgb * (1.0 - ambient), colour.a);
}
