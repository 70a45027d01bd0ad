// Copies a depth texture into the depth of the target: each fragment writes
// the depth it reads. Colour writes are off while it runs.
uniform sampler2D texture0;

void main() {
  gl_FragDepth = texture2D(texture0, gl_TexCoord[0].st).r;
  gl_FragColor = vec4(0.0);
}
