// The particle program's vertex stage. Each particle arrives as the four
// corners of one quad, all at the particle's position; the position's w is
// the corner tag: 4 * particle + corner (continuous emitters) or the corner
// alone (fire-once emitters), -1 for a particle that is not shown. The
// corners spread into a sprite that faces the camera, its radius growing
// from particleradius.x at birth to particleradius.y at death and turning
// rotationspeed times per lifetime from the emitter's rotationoffset. The
// texture coordinates the emitter sends carry the velocity; the sprite's
// own coordinates go on from here.
uniform float particlecount;
uniform float particlecycle;
uniform vec2 particleradius;
uniform float rotationspeed;
uniform float rotationoffset;
uniform vec2 particleoffset[4];

void main() {
  vec4 eye = gl_ModelViewMatrix * vec4(gl_Vertex.xyz, 1.0);
  // User clip planes are given in eye space.
  gl_ClipVertex = eye;
  if (gl_Vertex.w < 0.0) {
    // Outside the clip volume: the quad is not drawn.
    gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
    gl_FrontColor = vec4(0.0);
    gl_TexCoord[0] = vec4(0.0);
    return;
  }
  float tag = floor(gl_Vertex.w + 0.5);
  float particle = floor(tag / 4.0);
  float corner = tag - particle * 4.0;
  // Particles follow each other one count-th of a lifetime apart.
  float age = fract(particlecycle + particle / max(particlecount, 1.0));
  float radius = mix(particleradius.x, particleradius.y, age);
  float angle = radians(rotationoffset + particle * 137.5 + 360.0 * rotationspeed * age);
  vec2 offset = particleoffset[int(corner)];
  float c = cos(angle), s = sin(angle);
  eye.xy += vec2(offset.x * c - offset.y * s, offset.x * s + offset.y * c) * radius;
  gl_Position = gl_ProjectionMatrix * eye;
  gl_TexCoord[0] = vec4(offset * 0.5 + 0.5, 0.0, 1.0);
  gl_FrontColor = gl_Color;
}
