// Edge antialiasing: where the scene depth (unit 3) jumps or the surface
// normal (unit 2, packed as n * 0.5 + 0.5) turns sharply between a pixel and
// its four neighbours, the image (unit 1, linearly filtered) is softened
// there by a tent over the pixel and its neighbours; everywhere else the
// pixel is written as it is.
include "eye_space.glsl"

uniform sampler2D texture1;
uniform sampler2D texture2;
uniform sampler2D texture3;
uniform vec2 buffersize;

float Edge(vec2 uv, vec2 offset, float z, vec3 normal) {
  float other = EyeDepth(texture2D(texture3, uv + offset).r);
  vec3 n = texture2D(texture2, uv + offset).xyz * 2.0 - 1.0;
  float depthJump = step(0.05, abs(other - z) / max(min(other, z), 0.0001));
  float turn = step(0.3, 1.0 - dot(normal, n) / max(length(normal) * length(n), 0.0001));
  return max(depthJump, turn);
}

void main() {
  vec2 texel = 1.0 / buffersize;
  vec2 uv = gl_FragCoord.xy * texel;
  vec4 center = texture2D(texture1, uv);
  float z = EyeDepth(texture2D(texture3, uv).r);
  vec3 normal = texture2D(texture2, uv).xyz * 2.0 - 1.0;
  float edge = max(max(Edge(uv, vec2(texel.x, 0.0), z, normal), Edge(uv, vec2(-texel.x, 0.0), z, normal)),
                   max(Edge(uv, vec2(0.0, texel.y), z, normal), Edge(uv, vec2(0.0, -texel.y), z, normal)));
  if (edge == 0.0) {
    gl_FragColor = center;
    return;
  }
  // Each tap between four pixels averages them (linear filtering): a 3 x 3
  // tent around the pixel.
  vec4 soft = texture2D(texture1, uv + texel * vec2(0.5, 0.5)) + texture2D(texture1, uv + texel * vec2(-0.5, 0.5)) +
              texture2D(texture1, uv + texel * vec2(0.5, -0.5)) + texture2D(texture1, uv + texel * vec2(-0.5, -0.5));
  gl_FragColor = mix(center, soft * 0.25, 0.75);
}
