// A spot light, drawn as its cone: each pixel inside the cone is lit by the
// light's colour over its range and between the inner and outer cone angles
// (coneanglecos), shadowed by the map on unit 4 (lightmatrix0 turns a
// camera-space offset from the light into the map's -x, -y scaled by the
// cone and the depth along the light).
include "light_main.glsl"

uniform vec3 lightposition0;  // camera space
uniform vec3 lightdirection;  // the light's axis, camera space
uniform vec2 coneanglecos;    // inner, outer
#if TB_SHADOWQUALITY > 0 || defined(TB_LIGHTTEXTURE)
uniform mat3 lightmatrix0;
#endif

void main() {
  vec2 uv = PixelCoord();
  float depth = texture2D(texture1, uv).r;
  if (depth >= 1.0) discard;
  vec3 P = EyePosition(uv, depth);
  vec3 lp = EngineSpace(lightposition0);
  vec3 toLight = lp - P;
  float dist = length(toLight);
  float range = gl_LightSource[0].linearAttenuation;
  if (dist >= range) discard;
  vec3 L = toLight / dist;
  float along = dot(-L, normalize(EngineSpace(lightdirection)));
  float cone = smoothstep(coneanglecos.y, coneanglecos.x, along);
  if (cone <= 0.0) discard;

  vec3 albedo = texture2D(texture0, uv).rgb;
  vec3 light = Shade(uv, P, SurfaceNormal(uv), L, albedo) * Falloff(dist, range) * cone;
#if TB_SHADOWQUALITY > 0 || defined(TB_LIGHTTEXTURE)
  vec3 q = lightmatrix0 * EngineSpace(P - lp);
  vec2 suv = 0.5 - 0.5 * q.xy / q.z;
  float mapdepth = PerspectiveDepth(q.z + shadowbias.x, shadownear, shadowfar.x);
#endif
#if TB_SHADOWQUALITY > 0
  light *= Shadow(suv, mapdepth, vec2(0.0), vec2(1.0));
#endif
#ifdef TB_LIGHTTEXTURE
  light *= LightTexture(suv, suv, mapdepth);
#endif
  gl_FragColor = vec4(light, 0.0);
}
