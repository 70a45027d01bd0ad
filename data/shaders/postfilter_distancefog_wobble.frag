// Under water: the image (unit 0) bent by two layers of the wobble normal
// map (unit 7) drifting with the application time, then sunk into the
// submersion fog by the scene depth (unit 1): none nearer than fogrange.x,
// the full fog colour (as far as its alpha goes) past fogrange.y and where
// nothing was drawn.
include "eye_space.glsl"

uniform sampler2D texture0;
uniform sampler2D texture1;
uniform sampler2D texture7;
uniform vec4 fogcolor;
uniform vec2 fogrange;
uniform float apptime;  // milliseconds

void main() {
  vec2 uv = gl_TexCoord[0].st;
  float t = mod(apptime, 1000000.0) * 0.001;
  vec2 a = texture2D(texture7, uv * 1.5 + vec2(t * 0.031, t * 0.017)).rg * 2.0 - 1.0;
  vec2 b = texture2D(texture7, uv * 2.3 - vec2(t * 0.023, t * 0.029)).rg * 2.0 - 1.0;
  vec2 bent = clamp(uv + (a + b) * 0.004, vec2(0.0), vec2(1.0));
  vec4 color = texture2D(texture0, bent);
  float depth = texture2D(texture1, bent).r;
  float amount = 1.0;
  if (depth < 1.0)
    amount = clamp((EyeDepth(depth) - fogrange.x) / max(fogrange.y - fogrange.x, 0.0001), 0.0, 1.0);
  color.rgb = mix(color.rgb, fogcolor.rgb, amount * fogcolor.a);
  gl_FragColor = color;
}
