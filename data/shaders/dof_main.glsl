// Depth of field, shared by dofblurx.frag and dofblury.frag. The first pass
// (TB_DOF_ACROSS, half size) reads the image (unit 0) and the scene depth
// (unit 1), works out how much blur each pixel takes and blurs the image
// and that amount across; the second (quarter size) blurs both down. Each
// tap counts by its amount, so what stays sharp does not bleed into the
// blur around it. The renderer blends the result over the sharp image by
// its alpha (the blurred amount).
//   near (no DOFMODE): full blur nearer than dofnearrange.x, none past
//                      dofnearrange.y;
//   far (DOFMODE 1):   none nearer than doffarrange.x, full past
//                      doffarrange.y and on the sky.
uniform sampler2D texture0;
uniform vec2 buffersize;  // the target's size
#ifdef TB_DOF_ACROSS
include "eye_space.glsl"
uniform sampler2D texture1;
#ifdef DOFMODE
uniform vec2 doffarrange;
#else
uniform vec2 dofnearrange;
#endif

float Amount(vec2 uv) {
  float depth = texture2D(texture1, uv).r;
#ifdef DOFMODE
  if (depth >= 1.0) return 1.0;
  return clamp((EyeDepth(depth) - doffarrange.x) / max(doffarrange.y - doffarrange.x, 0.0001), 0.0, 1.0);
#else
  if (depth >= 1.0) return 0.0;
  return 1.0 - clamp((EyeDepth(depth) - dofnearrange.x) / max(dofnearrange.y - dofnearrange.x, 0.0001), 0.0, 1.0);
#endif
}

vec4 Tap(vec2 uv) { return vec4(texture2D(texture0, uv).rgb, Amount(uv)); }
#else
vec4 Tap(vec2 uv) { return texture2D(texture0, uv); }
#endif

// A tap's colour counted by its amount (premultiplied), and the amount.
vec4 Weighed(vec4 tap, float weight) { return vec4(tap.rgb * tap.a, tap.a) * weight; }

// Both taps at distance i steps, gaussian weight w.
vec4 Pair(vec2 uv, vec2 stride, float i, float w) {
  return Weighed(Tap(uv + i * stride), w) + Weighed(Tap(uv - i * stride), w);
}

void main() {
  vec2 uv = gl_TexCoord[0].st;
#ifdef TB_DOF_ACROSS
  vec2 stride = vec2(1.5 / buffersize.x, 0.0);
#else
  vec2 stride = vec2(0.0, 1.5 / buffersize.y);
#endif
  vec4 sum = Weighed(Tap(uv), 0.2270) + Pair(uv, stride, 1.0, 0.1945) + Pair(uv, stride, 2.0, 0.1216) +
             Pair(uv, stride, 3.0, 0.0540) + Pair(uv, stride, 4.0, 0.0162);
  gl_FragColor = vec4(sum.a > 0.0 ? sum.rgb / sum.a : vec3(0.0), sum.a);
}
