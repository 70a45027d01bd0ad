// The vertex stage of the light volumes (the faces of a point light, the
// cone of a spot light): the position through the fixed-function matrices.
// The fragment stages find their pixels through gl_FragCoord.
void main() {
  gl_Position = ftransform();
  // Clipping planes are tested against this eye-space position.
  gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;
}
