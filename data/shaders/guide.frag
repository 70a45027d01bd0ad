// The debug drawings show their colour as it is. Into a geometry buffer the
// colour is the albedo, and the glow adds what the ambient light leaves out,
// so the lit line keeps its colour; into a plain target only the first
// output counts.
void main() {
  vec3 ambient = clamp(gl_LightSource[0].ambient.rgb, 0.0, 1.0);
  gl_FragData[0] = gl_Color;
  gl_FragData[1] = vec4(0.5, 0.5, 1.0, 0.0);
  gl_FragData[2] = vec4(0.0);
  gl_FragData[3] = vec4(gl_Color.rgb * (1.0 - ambient), 0.0);
}
