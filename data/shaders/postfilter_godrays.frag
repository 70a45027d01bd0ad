// God rays, drawn at half size and added onto the image: from each pixel 32
// steps toward where the sun stands on the screen ("screenlightpos", in
// texture coordinates), gathering the bright part of the image (unit 0)
// wherever the scene depth (unit 1) shows open sky, each step a little
// weaker; what stands in front of the sky casts its shadow into the rays.
// They are strongest near the sun, take its colour ("raycolor") and fade
// out as the sun turns away from the view ("lightvector": the way its light
// travels, in camera space, z forward).
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform vec3 lightvector;
uniform vec3 screenlightpos;
uniform vec4 raycolor;

const int kSteps = 32;

void main() {
  vec2 uv = gl_TexCoord[0].st;
  vec2 stride = (uv - screenlightpos.xy) * (0.8 / float(kSteps));
  vec2 p = uv;
  float weight = 1.0;
  vec3 sum = vec3(0.0);
  for (int i = 0; i < kSteps; ++i) {
    p -= stride;
    float sky = texture2D(texture1, p).r >= 1.0 ? 1.0 : 0.0;
    vec3 c = texture2D(texture0, p).rgb;
    float bright = clamp(dot(c, vec3(0.299, 0.587, 0.114)) * 2.0 - 0.5, 0.0, 1.0);
    sum += c * bright * sky * weight;
    weight *= 0.95;
  }
  float facing = clamp(-lightvector.z * 2.0, 0.0, 1.0);
  float nearSun = clamp(1.0 - length(uv - screenlightpos.xy) / 1.2, 0.0, 1.0);
  vec3 rays = sum / float(kSteps) * 3.0 * nearSun * nearSun * facing;
  gl_FragColor = vec4(rays * raycolor.rgb * raycolor.a, 1.0);
}
