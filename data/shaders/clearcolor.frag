// The background of a frame: every colour target of the geometry buffer gets
// the drawing colour (the background colour). The light pass passes it on
// unlit wherever the depth stayed cleared.
void main() {
  gl_FragData[0] = gl_Color;
  gl_FragData[1] = gl_Color;
  gl_FragData[2] = gl_Color;
  gl_FragData[3] = gl_Color;
}
