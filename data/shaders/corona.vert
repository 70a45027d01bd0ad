// The corona program's vertex stage: the sprite quad as the engine draws
// it, already turned to face the camera, with its texture coordinates and
// the current colour (the opacity in its alpha).
void main() {
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  // User clip planes are given in eye space.
  gl_ClipVertex = eye;
  gl_Position = gl_ProjectionMatrix * eye;
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_FrontColor = gl_Color;
}
