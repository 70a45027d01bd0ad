// A directional light over the whole buffer: parallel light towards
// lightdirection, shadowed by the stage of the atlas on unit 4 that the
// point's distance along the view (shadowrange) falls in; stage s's
// lightmatrix and lightposition take a camera-space point into its view
// (x and y over the stage's width, centred, and the depth along the light).
// The first light of a camera (TB_WRITEBACKGROUND) also carries the ambient
// light of light 0, the glow and the unlit background.
include "light_main.glsl"

uniform vec3 lightdirection;  // towards the light
uniform vec4 shadowrange;     // the stages' far distances
#if TB_SHADOWQUALITY > 0 || defined(TB_LIGHTTEXTURE)
uniform mat3 lightmatrix0;
uniform mat3 lightmatrix1;
uniform mat3 lightmatrix2;
uniform vec3 lightposition0;
uniform vec3 lightposition1;
uniform vec3 lightposition2;
#endif
#ifdef TB_LIGHTTEXTURE
uniform vec4 mappingaxis[2];
#endif

void main() {
  vec2 uv = PixelCoord();
  float depth = texture2D(texture1, uv).r;
  vec4 albedo = texture2D(texture0, uv);
#ifdef TB_WRITEDEPTH
  gl_FragDepth = depth;
#endif
  if (depth >= 1.0) {
#ifdef TB_WRITEBACKGROUND
    gl_FragColor = albedo;
#else
    gl_FragColor = vec4(0.0);
#endif
    return;
  }
  vec3 P = EyePosition(uv, depth);
  vec3 N = SurfaceNormal(uv);
  vec3 light = Shade(uv, P, N, normalize(lightdirection), albedo.rgb);

#if TB_SHADOWQUALITY > 0 || defined(TB_LIGHTTEXTURE)
  // The stage the point's distance falls in; beyond the last drawn stage
  // there is no shadow.
  vec3 pe = EngineSpace(P);
  float along = pe.z;
  vec3 q = vec3(0.0);
  vec2 corner = vec2(0.0);
  float far = 1.0;
  float bias = 0.0;
  bool staged = true;
  if (along < shadowrange.x) {
    q = lightmatrix0 * (pe - lightposition0);
    corner = vec2(0.0, 0.5);
    far = shadowfar.x;
    bias = shadowbias.x;
  } else if (along < shadowrange.y) {
    q = lightmatrix1 * (pe - lightposition1);
    corner = vec2(0.5, 0.5);
    far = shadowfar.y;
    bias = shadowbias.y;
  } else if (along < shadowrange.z) {
    q = lightmatrix2 * (pe - lightposition2);
    corner = vec2(0.0, 0.0);
    far = shadowfar.z;
    bias = shadowbias.z;
  } else {
    staged = false;
  }
  vec2 suv = clamp(q.xy + 0.5, 0.0, 1.0);
  vec2 atlas = corner + suv * 0.5;
  float mapdepth = OrthographicDepth(q.z + bias, shadownear, far);
#endif
#if TB_SHADOWQUALITY > 0
  if (staged && abs(q.x) < 0.5 && abs(q.y) < 0.5) {
    float texel = shadowjitter;
    light *= Shadow(atlas, mapdepth, corner + vec2(texel), corner + vec2(0.5 - texel));
  }
#endif
#ifdef TB_LIGHTTEXTURE
  vec2 mapped = vec2(dot(vec4(pe, 1.0), mappingaxis[0]), dot(vec4(pe, 1.0), mappingaxis[1]));
  if (lighttexturemode < 0.5 || staged) light *= LightTexture(atlas, mapped, mapdepth);
#endif

  // Light 0's ambient colour is the world's for the first light, else 0.
  vec3 colour = light + albedo.rgb * gl_LightSource[0].ambient.rgb;
#ifdef TB_WRITEBACKGROUND
#ifdef TB_GLOW
  colour += texture2D(texture7, uv).rgb;
#endif
  gl_FragColor = vec4(colour, albedo.a);
#else
  gl_FragColor = vec4(colour, 0.0);
#endif
}
