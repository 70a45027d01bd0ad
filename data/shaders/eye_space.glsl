// The view of the camera being drawn, for the passes that read a depth
// buffer back: "cameraprojectionmatrix" is the projection that wrote it
// (OpenGL's, the eye looking down -z), perspective or orthographic alike.
// Eye space here is the projection's: x right, y up, the view along -z.
uniform mat4 cameraprojectionmatrix;

// How far in front of the camera a point lies whose depth-buffer value is
// `depth`.
float EyeDepth(float depth) {
  mat4 p = cameraprojectionmatrix;
  float z = depth * 2.0 - 1.0;
  return (p[3][2] - z * p[3][3]) / (p[2][2] - z * p[2][3]);
}

// The eye-space point under the texture coordinate `uv` of the whole view
// whose depth-buffer value is `depth`.
vec3 EyePosition(vec2 uv, float depth) {
  mat4 p = cameraprojectionmatrix;
  float z = -EyeDepth(depth);
  float w = p[2][3] * z + p[3][3];
  vec2 ndc = uv * 2.0 - 1.0;
  return vec3((ndc.x * w - p[2][0] * z - p[3][0]) / p[0][0], (ndc.y * w - p[2][1] * z - p[3][1]) / p[1][1], z);
}

// The texture coordinate of the view at which an eye-space point shows.
vec2 ScreenPosition(vec3 eye) {
  vec4 clip = cameraprojectionmatrix * vec4(eye, 1.0);
  return clip.xy / clip.w * 0.5 + 0.5;
}

// The size in texture coordinates (across, up) of one unit of eye space at
// `distance` in front of the camera.
vec2 ScreenScale(float distance) {
  mat4 p = cameraprojectionmatrix;
  return 0.5 * vec2(p[0][0], p[1][1]) / (p[3][3] - p[2][3] * distance);
}

// The way from an eye-space point towards the viewer: to the eye in a
// perspective view, straight back along the view in an orthographic one.
vec3 ToViewer(vec3 eye) {
  return cameraprojectionmatrix[2][3] == 0.0 ? vec3(0.0, 0.0, 1.0) : normalize(-eye);
}
