// The water patch's vertex stage: the instance path of mesh.vert (one mat4
// of "instancematrix" per instance: the entity's rows with the instance
// colour in their fourth components) without bones, handing the world and
// eye positions to water.frag and underwater.frag.
#ifdef TB_INSTANCED
#extension GL_ARB_draw_instanced : enable
uniform mat4 instancematrix[TB_MAX_PASS_SIZE];
#define TB_INSTANCE_MATRIX instancematrix[gl_InstanceIDARB]
#else
uniform mat4 instancematrix;
#define TB_INSTANCE_MATRIX instancematrix
#endif

varying vec3 worldposition;
varying vec4 surfacecolor;

void main() {
  mat4 placement = TB_INSTANCE_MATRIX;
  vec4 instancecolor = vec4(placement[0].w, placement[1].w, placement[2].w, placement[3].w);
  placement[0].w = 0.0;
  placement[1].w = 0.0;
  placement[2].w = 0.0;
  placement[3].w = 1.0;
  vec4 world = placement * gl_Vertex;
  vec4 eye = gl_ModelViewMatrix * world;
  // User clip planes are given in eye space.
  gl_ClipVertex = eye;
  gl_Position = gl_ProjectionMatrix * eye;
  gl_TexCoord[0] = gl_MultiTexCoord0;
  worldposition = world.xyz;
  surfacecolor = gl_Color * instancecolor;
}
