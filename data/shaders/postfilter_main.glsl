// The composing post filter, shared by its 32 variants (postfilter*.frag):
// the lit image on unit 0, with what each variant's define adds, in this
// order: bloom (TB_BLOOM, unit 3), ambient occlusion (TB_SSAO, unit 11),
// caustics (TB_CAUSTICS, units 5 and 7, the surface normals on unit 2), HDR
// exposure from the adapted image
// of the previous frame (TB_HDR, unit 4), distance fog over the scene depth
// (TB_DISTANCEFOG, unit 1), then the grading (TB_SATURATION, TB_BRIGHTNESS,
// TB_CONTRAST). The image is drawn flipped over the whole target, so every
// unit is read at the same coordinate.
uniform sampler2D texture0;
#if defined(TB_DISTANCEFOG) || defined(TB_CAUSTICS)
include "eye_space.glsl"
uniform sampler2D texture1;
#endif
#ifdef TB_BLOOM
uniform sampler2D texture3;
#endif
#ifdef TB_HDR
uniform sampler2D texture4;
#endif
#ifdef TB_CAUSTICS
uniform sampler2D texture2;  // eye-space normals, packed as n * 0.5 + 0.5
uniform sampler2D texture5;  // the previous caustics frame
uniform sampler2D texture7;  // the current one
uniform vec4 causticsmappingaxes[4];
uniform float causticsframeinterpolation;
uniform vec4 causticscolor;
#endif
#ifdef TB_SSAO
uniform sampler2D texture11;
uniform float ssaostrength;
#endif
#ifdef TB_DISTANCEFOG
uniform vec4 fogcolor;
uniform vec2 fogrange;
#endif
#ifdef TB_SATURATION
uniform float saturation;
#endif
#ifdef TB_BRIGHTNESS
uniform float brightness;
#endif
#ifdef TB_CONTRAST
uniform float contrast;
#endif

const vec3 kLuminance = vec3(0.299, 0.587, 0.114);

void main() {
  vec2 uv = gl_TexCoord[0].st;
  vec4 color = texture2D(texture0, uv);
#if defined(TB_DISTANCEFOG) || defined(TB_CAUSTICS)
  float depth = texture2D(texture1, uv).r;
#endif

#ifdef TB_BLOOM
  color.rgb += texture2D(texture3, uv).rgb;
#endif

#ifdef TB_SSAO
  // The strength 8 applies the occlusion in full.
  float occlusion = texture2D(texture11, uv).r;
  color.rgb *= mix(1.0, occlusion, clamp(ssaostrength / 8.0, 0.0, 1.0));
#endif

#ifdef TB_CAUSTICS
  if (depth < 1.0) {
    // The point of the pixel in the camera's space (x right, y up, z
    // forward), mapped onto the caustics frames by the first two planes;
    // the third gives a quarter of its depth below the water, the fourth
    // the way the sunlight travels. Surfaces turned from the sun get none.
    vec3 eye = EyePosition(uv, depth);
    vec4 p = vec4(eye.xy, -eye.z, 1.0);
    vec2 st = vec2(dot(p, causticsmappingaxes[0]), dot(p, causticsmappingaxes[1]));
    float below = clamp(dot(p, causticsmappingaxes[2]), 0.0, 1.0);
    vec3 n = texture2D(texture2, uv).xyz * 2.0 - 1.0;
    float facing = clamp(-dot(vec3(n.x, n.y, -n.z), causticsmappingaxes[3].xyz), 0.0, 1.0);
    vec3 caustics = mix(texture2D(texture5, st).rgb, texture2D(texture7, st).rgb, causticsframeinterpolation);
    // Light, so it brightens what the surface shows.
    color.rgb += color.rgb * caustics * causticscolor.rgb * below * facing * 0.75;
  }
#endif

#ifdef TB_HDR
  // The mean brightness of the adapted image sets the exposure.
  float adapted = 0.0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      adapted += dot(texture2D(texture4, (vec2(float(x), float(y)) + 0.5) / 4.0).rgb, kLuminance);
  adapted /= 16.0;
  color.rgb *= clamp(0.5 / max(adapted, 0.0001), 0.25, 4.0);
#endif

#ifdef TB_DISTANCEFOG
  // The sky draws its own fog; the scene fades into the fog colour between
  // the near and far fog distances, as far as the colour's alpha goes.
  if (depth < 1.0) {
    float amount = clamp((EyeDepth(depth) - fogrange.x) / max(fogrange.y - fogrange.x, 0.0001), 0.0, 1.0);
    color.rgb = mix(color.rgb, fogcolor.rgb, amount * fogcolor.a);
  }
#endif

#ifdef TB_SATURATION
  color.rgb = mix(vec3(dot(color.rgb, kLuminance)), color.rgb, saturation);
#endif
#ifdef TB_BRIGHTNESS
  color.rgb *= brightness;
#endif
#ifdef TB_CONTRAST
  color.rgb = (color.rgb - 0.5) * contrast + 0.5;
#endif
  gl_FragColor = color;
}
