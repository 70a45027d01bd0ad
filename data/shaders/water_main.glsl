// What water.frag and underwater.frag share: the surface normal from two
// water normal-map frames, the depths of the scene and of the surface, and
// the distance fog. Texture units (set by the renderer): 0 the previous
// water frame, 6 the current one, 3 the composed image of the scene, 4 its
// depth.
include "eye_space.glsl"

uniform sampler2D texture0;
uniform sampler2D texture6;
uniform sampler2D texture3;
uniform sampler2D texture4;
uniform float frameinterpolation;
uniform float wavescale;  // how far the waves bend what is seen through them
uniform vec4 fogcolor;
uniform vec2 fogrange;
uniform vec4 suncolor;     // (0, 0, 0, 0) without a sun
uniform vec3 sunposition;  // 1000 units from the camera the way the sunlight travels
uniform vec2 buffersize;
uniform vec3 cameraposition;

varying vec3 worldposition;
varying vec4 surfacecolor;

// The normal map of a frame pair at a point, as a world normal (the map's
// blue is up).
vec3 WaveNormal(vec2 at) {
  vec3 m = mix(texture2D(texture0, at).rgb, texture2D(texture6, at).rgb, frameinterpolation) * 2.0 - 1.0;
  return vec3(m.x, m.z, m.y);
}

// Two scales of the waves, one every 16 units and one every 43.
vec3 SurfaceNormal() {
  vec3 n = WaveNormal(worldposition.xz / 16.0) + WaveNormal(worldposition.xz / 43.0 + 0.5);
  return normalize(vec3(n.x, n.y * 2.0, n.z));
}

float FogAmount(float distance) {
  return clamp((distance - fogrange.x) / max(fogrange.y - fogrange.x, 0.0001), 0.0, 1.0) * fogcolor.a;
}

// The way toward the sun.
vec3 ToSun() { return -normalize(sunposition - cameraposition + vec3(0.0, 0.0001, 0.0)); }
