// What the light programs share (pointlight.frag, spotlight.frag and
// directionallight.frag include it after their own defines): the geometry
// buffer read back into a surface point, the lighting of one light, its
// fall-off, and the shadow-map tests at each quality.
//
// Spaces: positions and normals are in the eye space of the geometry
// buffer's normals (x right, y up, the view along -z), which is that of the
// camera's projection, perspective or orthographic (eye_space.glsl). The
// engine hands light positions, directions and lookup matrices over in the
// camera's own space (z forward), which differs in the sign of z
// (EngineSpace).
//
// Light 0: diffuse is the light's colour times its intensity (alpha 0: no
// specular from the engine's side), ambient the world's ambient light (the
// first full-buffer pass only), linear attenuation the range.
//
// Defines: TB_SHADOWQUALITY 0 (no shadow), 1 (one compared sample), 2 (four
// samples shadowjitter apart), 3 (eight samples turned by the noise texture);
// TB_SPECULAR adds the highlight of geometry colour 2; TB_LIGHTTEXTURE
// multiplies the light by unit 6 (a light texture, or with lighttexturemode
// 1 the colour transparent casters left, where the point lies behind them on
// unit 8); TB_INVERSESQUAREFALLOFF a steeper fall-off; TB_GLOW and
// TB_WRITEBACKGROUND (the first full-buffer pass) add glow and pass the
// background through; TB_WRITEDEPTH writes the geometry depth.
include "eye_space.glsl"

uniform sampler2D texture0;  // albedo and alpha
uniform sampler2D texture1;  // geometry depth
uniform sampler2D texture2;  // normal * 0.5 + 0.5, gloss
#ifdef TB_SPECULAR
uniform sampler2D texture3;  // specular, gloss
#endif
#ifdef TB_GLOW
uniform sampler2D texture7;
#endif
uniform vec2 buffersize;

#if TB_SHADOWQUALITY > 0
uniform sampler2DShadow texture4;
uniform float shadowjitter;
#if TB_SHADOWQUALITY > 2
uniform sampler2D texture5;  // noise
#endif
#endif
#if TB_SHADOWQUALITY > 0 || defined(TB_LIGHTTEXTURE)
uniform float shadownear;
uniform vec4 shadowfar;   // per stage
uniform vec4 shadowbias;  // per stage, added to a depth along the view
#endif
#ifdef TB_LIGHTTEXTURE
uniform sampler2D texture6;
uniform sampler2DShadow texture8;
uniform float lighttexturemode;
#endif

vec3 EngineSpace(vec3 v) { return vec3(v.x, v.y, -v.z); }

vec2 PixelCoord() { return gl_FragCoord.xy / buffersize; }

vec3 SurfaceNormal(vec2 uv) { return normalize(texture2D(texture2, uv).xyz * 2.0 - 1.0); }

// The window depth of a distance along a perspective or orthographic view.
float PerspectiveDepth(float d, float n, float f) {
  float z = ((f + n) * d - 2.0 * f * n) / ((f - n) * d);
  return min(z * 0.5 + 0.5, 1.0);
}
float OrthographicDepth(float d, float n, float f) { return min((d - n) / (f - n), 1.0); }

// Diffuse and, with TB_SPECULAR, the highlight of a light from direction L
// (towards the light) at point P with normal N.
vec3 Shade(vec2 uv, vec3 P, vec3 N, vec3 L, vec3 albedo) {
  vec3 colour = gl_LightSource[0].diffuse.rgb;
  vec3 lit = albedo * colour * max(dot(N, L), 0.0);
#ifdef TB_SPECULAR
  vec4 spec = texture2D(texture3, uv);
  vec3 H = normalize(L + ToViewer(P));
  float power = 1.0 + spec.g * 127.0;
  if (dot(N, L) > 0.0) lit += colour * spec.r * pow(max(dot(N, H), 0.0), power);
#endif
  return lit;
}

// The fall-off over the light's range at distance d.
float Falloff(float d, float range) {
  float x = clamp(d / range, 0.0, 1.0);
#ifdef TB_INVERSESQUAREFALLOFF
  float window = 1.0 - x * x * x * x;
  return window * window / (1.0 + 16.0 * x * x);
#else
  return 1.0 - x;
#endif
}

#if TB_SHADOWQUALITY > 0
// The fraction of light at a map position and window depth, the samples
// kept inside [lo, hi] (a directional light's stage quadrant).
float Shadow(vec2 suv, float depth, vec2 lo, vec2 hi) {
  float ref = depth - 0.0005;
#if TB_SHADOWQUALITY == 1
  return shadow2D(texture4, vec3(clamp(suv, lo, hi), ref)).r;
#elif TB_SHADOWQUALITY == 2
  float j = shadowjitter * 0.5;
  float sum = 0.0;
  sum += shadow2D(texture4, vec3(clamp(suv + vec2(-j, -j), lo, hi), ref)).r;
  sum += shadow2D(texture4, vec3(clamp(suv + vec2(j, -j), lo, hi), ref)).r;
  sum += shadow2D(texture4, vec3(clamp(suv + vec2(-j, j), lo, hi), ref)).r;
  sum += shadow2D(texture4, vec3(clamp(suv + vec2(j, j), lo, hi), ref)).r;
  return sum * 0.25;
#else
  vec2 turn = texture2D(texture5, gl_FragCoord.xy / 64.0).rg * 2.0 - 1.0;
  if (dot(turn, turn) < 0.0001) turn = vec2(1.0, 0.0);
  turn = normalize(turn) * shadowjitter;
  vec2 side = vec2(-turn.y, turn.x);
  float sum = 0.0;
  for (int i = 0; i < 8; ++i) {
    float a = float(i) * 0.785398;
    float r = 0.5 + 0.5 * float(i - (i / 2) * 2);
    vec2 o = (turn * cos(a) + side * sin(a)) * r;
    sum += shadow2D(texture4, vec3(clamp(suv + o, lo, hi), ref)).r;
  }
  return sum * 0.125;
#endif
}
#endif

#ifdef TB_LIGHTTEXTURE
// The light texture's colour at a map position; for transparent shadows the
// colour counts only where the point lies behind what left it.
vec3 LightTexture(vec2 suv, vec2 textureuv, float depth) {
  if (lighttexturemode > 0.5) {
    float front = shadow2D(texture8, vec3(suv, depth - 0.0005)).r;
    return mix(texture2D(texture6, suv).rgb, vec3(1.0), front);
  }
  return texture2D(texture6, textureuv).rgb;
}
#endif
