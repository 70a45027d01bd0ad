// The water surface seen from below ("abstract::underwater.mat"): what lies
// above (the composed image, unit 3) bent by the waves and washed into the
// submersion fog colour, with the sun's glint through it; then the
// submersion fog by the distance to the surface. The underwater pass fogs
// the whole image afterwards.
include "water_main.glsl"

void main() {
  vec2 uv = gl_FragCoord.xy / buffersize;
  if (texture2D(texture4, uv).r < gl_FragCoord.z) discard;
  vec3 normal = SurfaceNormal();
  vec3 view = normalize(worldposition - cameraposition);
  vec2 bend = normal.xz * wavescale * 0.006;
  vec3 above = texture2D(texture3, clamp(uv + bend, 0.0, 1.0)).rgb * surfacecolor.rgb;
  // The sun seen through the moving surface.
  vec3 bent = normalize(view + vec3(normal.x, 0.0, normal.z) * 0.3);
  vec3 glint = suncolor.rgb * pow(max(dot(bent, ToSun()), 0.0), 300.0) * 2.0;
  vec3 water = mix(above, fogcolor.rgb, 0.5) + glint;
  water = mix(water, fogcolor.rgb, FogAmount(EyeDepth(gl_FragCoord.z)));
  gl_FragColor = vec4(water, 1.0);
}
