// The water surface seen from above ("abstract::water.mat"): the mirrored
// scene (the reflection's lit image, unit 2) and the scene under the surface
// (the composed image, unit 3, tinted by the water colour) mixed by the
// angle of view, both bent by the waves, with the sun's glint and the
// distance fog ("fogcolor" alpha 0 without fog). The reflection gets the
// frame's grading, which the composed image already has. Where the scene
// lies close under the surface the water thins out over "softness" units.
// Something in front of the surface hides it (also without a depth target).
include "water_main.glsl"

uniform sampler2D texture2;
uniform float softness;
uniform float saturation;
uniform float contrast;
uniform float brightness;

const vec3 kLuminance = vec3(0.299, 0.587, 0.114);

void main() {
  vec2 uv = gl_FragCoord.xy / buffersize;
  float sceneDepth = texture2D(texture4, uv).r;
  if (sceneDepth < gl_FragCoord.z) discard;
  float surfaceZ = EyeDepth(gl_FragCoord.z);
  vec3 normal = SurfaceNormal();
  vec3 view = normalize(worldposition - cameraposition);
  float fresnel = 0.02 + 0.98 * pow(1.0 - clamp(dot(-view, normal), 0.0, 1.0), 5.0);
  vec2 bend = normal.xz * wavescale * 0.004;

  vec3 reflected = texture2D(texture2, clamp(uv + bend, 0.0, 1.0)).rgb;
  reflected = mix(vec3(dot(reflected, kLuminance)), reflected, saturation) * brightness;
  reflected = (reflected - 0.5) * contrast + 0.5;
  vec3 through = texture2D(texture3, clamp(uv + bend, 0.0, 1.0)).rgb * surfacecolor.rgb;
  // The sun mirrored in the waves.
  vec3 halfway = normalize(ToSun() - view);
  vec3 glint = suncolor.rgb * pow(max(dot(normal, halfway), 0.0), 200.0) * 2.0;
  vec3 water = mix(through, reflected, fresnel) + glint;
  water = mix(water, fogcolor.rgb, FogAmount(surfaceZ));

  float thickness = sceneDepth >= 1.0 ? 1.0e6 : EyeDepth(sceneDepth) - surfaceZ;
  float opacity = clamp(thickness / max(softness, 0.0001), 0.0, 1.0);
  gl_FragColor = vec4(mix(texture2D(texture3, uv).rgb, water, opacity), 1.0);
}
