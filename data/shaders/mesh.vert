// The vertex stage of the mesh programs. Every instance arrives as one mat4
// of "instancematrix": its columns are the entity's matrix rows i, j, k and
// t, and their fourth components carry the instance colour r, g, b, a. With
// instancing the batch sends up to TB_MAX_PASS_SIZE of them per draw and the
// instance id picks one; without it the batch sets element 0 per draw.
//
// A skinned instance ("bonecount" above 0, the height of the bone texture on
// unit 10) blends up to four bone matrices by the vertex's bone indices and
// weights (the weights travel in the colour attribute); a bone matrix takes
// a bind-pose vertex straight to world space, so the instance matrix only
// gives the colour then. A "bonecount" of -1 marks an instance drawn without
// bones whose surface has bone weights: the colour attribute holds those
// weights, not a colour.
//
// Variants include this file after their own defines: TB_SHADOWPASS writes
// only what a depth-only shadow pass needs.
#ifdef TB_INSTANCED
#extension GL_ARB_draw_instanced : enable
uniform mat4 instancematrix[TB_MAX_PASS_SIZE];
#define TB_INSTANCE_MATRIX instancematrix[gl_InstanceIDARB]
#else
uniform mat4 instancematrix;
#define TB_INSTANCE_MATRIX instancematrix
#endif

uniform float bonecount;
uniform sampler2D texture10;
attribute vec4 boneindices;

#ifndef TB_SHADOWPASS
varying vec3 eyenormal;
varying vec4 surfacecolor;
#endif

// Bone b is row b of the bone texture: four texels, the matrix rows i, j, k
// and t.
mat4 BoneMatrix(float bone) {
  float v = (bone + 0.5) / bonecount;
  return mat4(texture2DLod(texture10, vec2(0.5 / 64.0, v), 0.0), texture2DLod(texture10, vec2(1.5 / 64.0, v), 0.0),
              texture2DLod(texture10, vec2(2.5 / 64.0, v), 0.0), texture2DLod(texture10, vec2(3.5 / 64.0, v), 0.0));
}

void main() {
  mat4 placement = TB_INSTANCE_MATRIX;
  vec4 instancecolor = vec4(placement[0].w, placement[1].w, placement[2].w, placement[3].w);
  placement[0].w = 0.0;
  placement[1].w = 0.0;
  placement[2].w = 0.0;
  placement[3].w = 1.0;

  vec4 world;
  vec3 normal;
  vec4 colour;
  if (bonecount > 0.0) {
    mat4 skin = BoneMatrix(boneindices.x) * gl_Color.x + BoneMatrix(boneindices.y) * gl_Color.y +
                BoneMatrix(boneindices.z) * gl_Color.z + BoneMatrix(boneindices.w) * gl_Color.w;
    world = skin * gl_Vertex;
    normal = mat3(skin) * gl_Normal;
    colour = instancecolor;
  } else {
    world = placement * gl_Vertex;
    normal = mat3(placement) * gl_Normal;
    colour = bonecount < 0.0 ? instancecolor : gl_Color * instancecolor;
  }

  vec4 eye = gl_ModelViewMatrix * world;
  // User clip planes are given in eye space.
  gl_ClipVertex = eye;
  gl_Position = gl_ProjectionMatrix * eye;
  gl_TexCoord[0] = gl_MultiTexCoord0;
#ifdef TB_SHADOWPASS
  gl_FrontColor = colour;
#else
  eyenormal = gl_NormalMatrix * normal;
  surfacecolor = colour;
#endif
}
