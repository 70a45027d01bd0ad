// The debug drawings (physics shapes, boxes, light helpers, the scene
// graph): lines in world space in the fixed-function colour.
void main() {
  gl_Position = ftransform();
  // Clipping planes are tested against this eye-space position.
  gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;
  gl_FrontColor = gl_Color;
}
