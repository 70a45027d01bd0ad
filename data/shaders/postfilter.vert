// The vertex stage of full-target passes (post filters, buffer copies): the
// position through the fixed-function matrices, texture coordinates and
// colour as given.
void main() {
  gl_Position = ftransform();
  // Clipping planes are tested against this eye-space position.
  gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_FrontColor = gl_Color;
}
