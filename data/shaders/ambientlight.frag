// The ambient pass of the light pass, over the whole target: the albedo
// (unit 0) times the ambient colour of light 0 (the world's ambient light),
// plus with TB_GLOW the light the surface gives off (unit 7). Where nothing
// was drawn (the depth on unit 1 is still cleared) the background colour
// passes unlit.
uniform sampler2D texture0;
uniform sampler2D texture1;
#ifdef TB_GLOW
uniform sampler2D texture7;
#endif
uniform vec2 buffersize;

void main() {
  // The pass is drawn as a 2D rectangle: the target's pixel gives the texel.
  vec2 uv = gl_FragCoord.xy / buffersize;
  vec4 albedo = texture2D(texture0, uv);
  if (texture2D(texture1, uv).r >= 1.0) {
    gl_FragColor = albedo;
    return;
  }
  vec3 color = albedo.rgb * gl_LightSource[0].ambient.rgb;
#ifdef TB_GLOW
  color += texture2D(texture7, uv).rgb;
#endif
  gl_FragColor = vec4(color, albedo.a);
}
