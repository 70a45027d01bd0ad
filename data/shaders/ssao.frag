// Ambient occlusion, variant 1 (SetSSAO 1): how much of the space around
// each pixel the scene depth (unit 1) shows filled, from eight samples on a
// ring around it, turned per pixel by the noise texture (unit 10). A sample
// counts where it stands in front of the pixel's own surface carried on to
// it (the depth's slope at the pixel), so slanted floors do not shade
// themselves. Written as grey (1: open, 0: shut in); the post filter
// darkens by it. The sky (depth 1) is open. The ring shrinks with distance
// and by "aosizereduce".
include "eye_space.glsl"

uniform sampler2D texture1;
uniform sampler2D texture10;
uniform float aosizereduce;
uniform vec2 buffersize;

const float kRadius = 0.6;  // world units around the point

void main() {
  vec2 uv = gl_TexCoord[0].st;
  float depth = texture2D(texture1, uv).r;
  if (depth >= 1.0) {
    gl_FragColor = vec4(1.0);
    return;
  }
  float z = EyeDepth(depth);
  // The radius on the screen at the point's distance.
  vec2 radius = kRadius * ScreenScale(z);
  radius = min(radius, vec2(0.1)) / max(aosizereduce * 0.5, 0.0001);
  // The depth's slope per texture unit, from the flatter side of each axis
  // (the other may fall off an edge).
  vec2 texel = 1.0 / buffersize;
  float right = EyeDepth(texture2D(texture1, uv + vec2(texel.x, 0.0)).r) - z;
  float left = z - EyeDepth(texture2D(texture1, uv - vec2(texel.x, 0.0)).r);
  float up = EyeDepth(texture2D(texture1, uv + vec2(0.0, texel.y)).r) - z;
  float down = z - EyeDepth(texture2D(texture1, uv - vec2(0.0, texel.y)).r);
  vec2 slope = vec2(abs(right) < abs(left) ? right : left, abs(up) < abs(down) ? up : down) / texel;
  vec2 turn = normalize(texture2D(texture10, gl_FragCoord.xy / 128.0).rg * 2.0 - 1.0 + vec2(0.0001));
  float occlusion = 0.0;
  for (int i = 0; i < 8; ++i) {
    float a = float(i) * 0.785398;
    // Alternating lengths reach near and far.
    float reach = mod(float(i), 2.0) == 0.0 ? 1.0 : 0.5;
    vec2 ring = vec2(cos(a), sin(a)) * reach;
    vec2 offset = vec2(ring.x * turn.x - ring.y * turn.y, ring.x * turn.y + ring.y * turn.x) * radius;
    float seenZ = EyeDepth(texture2D(texture1, uv + offset).r);
    float nearer = z + dot(offset, slope) - seenZ;
    // A sample in front shuts the point in, unless it is far in front (a
    // separate object before it).
    if (nearer > 0.02 * z) occlusion += clamp(1.0 - (nearer - kRadius) / kRadius, 0.0, 1.0);
  }
  float open = 1.0 - occlusion / 8.0;
  gl_FragColor = vec4(open, open, open, 1.0);
}
