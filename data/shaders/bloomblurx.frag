// Bloom, first pass, drawn at half size: the bright part of the lit image
// (unit 0) blurred across. What is brighter than 0.7 glows, fully from 1.
uniform sampler2D texture0;
uniform vec2 buffersize;  // the target's size

vec3 Bright(vec2 uv) {
  vec3 c = texture2D(texture0, uv).rgb;
  float luminance = dot(c, vec3(0.299, 0.587, 0.114));
  return c * clamp((luminance - 0.7) / 0.3, 0.0, 1.0);
}

void main() {
  vec2 uv = gl_TexCoord[0].st;
  // Nine taps a texel and a half apart, gaussian weights.
  vec2 stride = vec2(1.5 / buffersize.x, 0.0);
  vec3 sum = Bright(uv) * 0.2270;
  sum += (Bright(uv + stride) + Bright(uv - stride)) * 0.1945;
  sum += (Bright(uv + 2.0 * stride) + Bright(uv - 2.0 * stride)) * 0.1216;
  sum += (Bright(uv + 3.0 * stride) + Bright(uv - 3.0 * stride)) * 0.0540;
  sum += (Bright(uv + 4.0 * stride) + Bright(uv - 4.0 * stride)) * 0.0162;
  gl_FragColor = vec4(sum, 1.0);
}
