// The terrain's normal map from its height map: drawn into the normal map
// one fragment per texel, so texel (c, r) gets the normal of sample (c, r),
// packed as n * 0.5 + 0.5. The eight neighbours are weighted as a sobel
// filter; samples past the edge repeat the border sample.
uniform sampler2D texture15;  // the height map: sample / 65535
uniform float heightmapsize;  // samples per side
uniform float normalscale;    // 100 * vertical scale / metres per tile / 255

float Height(vec2 texel) {
  vec2 t = clamp(texel, vec2(0.0), vec2(heightmapsize - 1.0));
  return texture2D(texture15, (t + 0.5) / heightmapsize).r;
}

void main() {
  vec2 t = floor(gl_FragCoord.xy);
  float a = Height(t + vec2(-1.0, -1.0));
  float b = Height(t + vec2(0.0, -1.0));
  float c = Height(t + vec2(1.0, -1.0));
  float d = Height(t + vec2(-1.0, 0.0));
  float e = Height(t + vec2(1.0, 0.0));
  float f = Height(t + vec2(-1.0, 1.0));
  float g = Height(t + vec2(0.0, 1.0));
  float h = Height(t + vec2(1.0, 1.0));
  const float w = 0.7071068;
  const float s = 2.4142136;
  vec3 n;
  n.x = (a * w + d + f * w) / s - (c * w + e + h * w) / s;
  n.z = (a * w + b + c * w) / s - (f * w + g + h * w) / s;
  n.y = sqrt(1.0 - clamp(n.x * n.x + n.z * n.z, 0.0, 1.0));
  if (normalscale != 0.0) {
    n.y /= normalscale;
    n = normalize(n);
  }
  gl_FragColor = vec4(n * 0.5 + 0.5, 1.0);
}
