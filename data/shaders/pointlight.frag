// A point light, one face at a time: the face's pyramid is drawn and each
// pixel inside that face's quarter of space (lightmatrix0 turns a
// camera-space offset from the light into the face view's -x, -y and depth)
// is lit by the light's colour over its range, shadowed by the face's map on
// unit 4.
include "light_main.glsl"

uniform vec3 lightposition0;  // camera space
uniform mat3 lightmatrix0;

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
  // Only the points in this face's pyramid: the others belong to another
  // face's pass.
  vec3 q = lightmatrix0 * EngineSpace(P - lp);
  if (q.z <= 0.0 || abs(q.x) > q.z || abs(q.y) > q.z) discard;
  vec2 suv = 0.5 - 0.5 * q.xy / q.z;

  vec3 albedo = texture2D(texture0, uv).rgb;
  vec3 light = Shade(uv, P, SurfaceNormal(uv), toLight / dist, albedo) * Falloff(dist, range);
#if TB_SHADOWQUALITY > 0 || defined(TB_LIGHTTEXTURE)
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
