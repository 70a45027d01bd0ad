// Occlusion queries: the query box, drawn only for the samples that pass.
// No fragment program goes with it; nothing but the count is kept.
void main() {
  // User clip planes are given in eye space: without the eye position here
  // the driver may clip in clip space.
  gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;
  // The fixed-function transform, so the box's depth matches what the
  // fixed-function drawing of the same matrices gives.
  gl_Position = ftransform();
}
