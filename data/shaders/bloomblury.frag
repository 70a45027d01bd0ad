// Bloom, second pass, drawn at quarter size: the first pass (unit 0)
// blurred down. The post filter adds the result on unit 3.
uniform sampler2D texture0;
uniform vec2 buffersize;  // the target's size

void main() {
  vec2 uv = gl_TexCoord[0].st;
  vec2 stride = vec2(0.0, 1.5 / buffersize.y);
  vec3 sum = texture2D(texture0, uv).rgb * 0.2270;
  sum += (texture2D(texture0, uv + stride).rgb + texture2D(texture0, uv - stride).rgb) * 0.1945;
  sum += (texture2D(texture0, uv + 2.0 * stride).rgb + texture2D(texture0, uv - 2.0 * stride).rgb) * 0.1216;
  sum += (texture2D(texture0, uv + 3.0 * stride).rgb + texture2D(texture0, uv - 3.0 * stride).rgb) * 0.0540;
  sum += (texture2D(texture0, uv + 4.0 * stride).rgb + texture2D(texture0, uv - 4.0 * stride).rgb) * 0.0162;
  gl_FragColor = vec4(sum, 1.0);
}
