// Eye adaptation: the downsampled image of this frame (unit 0), given the
// drawing colour's alpha, so that alpha blending moves the adapted image a
// little towards it every frame.
uniform sampler2D texture0;

void main() {
  gl_FragColor = vec4(texture2D(texture0, gl_TexCoord[0].st).rgb, gl_Color.a);
}
