// Edge antialiasing: a rectangle over the whole target; the fragment stage
// finds its pixel from the fragment position.
void main() {
  gl_Position = ftransform();
  // Clipping planes are tested against this eye-space position.
  gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_FrontColor = gl_Color;
}
