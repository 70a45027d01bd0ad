// Ambient occlusion, variant 2 (SetSSAO 2): rays into the half space above
// each pixel's surface, traced against the scene depth. The point comes
// from the depth (unit 1), its eye-space normal from the surface target
// (unit 2, packed as n * 0.5 + 0.5); eight short rays leave it in
// directions turned per pixel by the noise texture (unit 10), and each ray
// whose end lies behind the depth the screen shows there is blocked.
// Written as grey (1: open); the sky is open. "aosizereduce" shortens the
// rays.
include "eye_space.glsl"

uniform sampler2D texture1;
uniform sampler2D texture2;
uniform sampler2D texture10;
uniform float aosizereduce;

const float kReach = 0.8;  // world units

void main() {
  vec2 uv = gl_TexCoord[0].st;
  float depth = texture2D(texture1, uv).r;
  if (depth >= 1.0) {
    gl_FragColor = vec4(1.0);
    return;
  }
  vec3 p = EyePosition(uv, depth);
  vec3 n = normalize(texture2D(texture2, uv).xyz * 2.0 - 1.0 + vec3(0.0, 0.0, 0.0001));
  vec3 random = normalize(texture2D(texture10, gl_FragCoord.xy / 128.0).xyz * 2.0 - 1.0 + vec3(0.0001));
  // A frame around the normal, turned by the noise.
  vec3 t = normalize(random - n * dot(random, n) + vec3(0.0001, 0.0, 0.0));
  vec3 b = cross(n, t);
  float reach = kReach / max(aosizereduce * 0.5, 0.0001);
  float blocked = 0.0;
  for (int i = 0; i < 8; ++i) {
    float a = float(i) * 0.785398;
    float up = 0.3 + 0.6 * mod(float(i) * 0.618, 1.0);
    float span = reach * (0.3 + 0.7 * float(i + 1) / 8.0);
    vec3 dir = normalize(t * cos(a) + b * sin(a) + n * up);
    vec3 q = p + dir * span;
    float seen = EyeDepth(texture2D(texture1, ScreenPosition(q)).r);
    float behind = -q.z - seen;
    // Blocked when something stands in front of the ray's end, but not
    // something far in front of it.
    if (behind > 0.02 && behind < reach * 2.0) blocked += 1.0;
  }
  float open = 1.0 - blocked / 8.0;
  gl_FragColor = vec4(open, open, open, 1.0);
}
