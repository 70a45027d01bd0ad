// The far field of a vegetation layer: one quad per instance, turned to the
// camera and textured with the view of the layer's impostor atlas that is
// nearest to the direction the camera sees the instance from.
//
// Per vertex: the instance centre (gl_Vertex), its axes (rows i, j and k of
// the instance matrix: gl_Normal, texture set 2 and texture set 3), the
// corner of the atlas cell (set 0: 0 or 1 on each axis) and the corner
// offset in model units (set 1: plus or minus the model's half size).
//
// The atlas holds six 256 x 256 views in 1024 x 512: the views from yaw 0,
// 90, 180 and 270 along the first row, from above (pitch 90) and from below
// (pitch 270) at the start of the second. "billboardviewrange" is the model
// range (the distance where the models hand over to the billboards) and the
// view range: outside them the quad is made transparent, and the alpha test
// drops it.
uniform vec2 billboardviewrange;

varying vec3 eyenormal;
varying vec3 eyetangent;
varying vec3 eyebinormal;
varying vec4 surfacecolor;

// The cell (column, row) of the view seen from the local direction d.
vec2 AtlasCell(vec3 d) {
  if (d.y > 0.7071) return vec2(0.0, 1.0);
  if (d.y < -0.7071) return vec2(1.0, 1.0);
  // The view of yaw a looks along (-sin a, 0, cos a): it shows the side
  // facing (sin a, 0, -cos a).
  float yaw = degrees(atan(d.x, -d.z));
  float column = mod(floor(yaw / 90.0 + 0.5), 4.0);
  return vec2(column, 0.0);
}

void main() {
  vec3 centre = gl_Vertex.xyz;
  vec3 axisI = gl_Normal;
  vec3 axisJ = gl_MultiTexCoord2.xyz;
  vec3 axisK = gl_MultiTexCoord3.xyz;

  vec3 camera = (gl_ModelViewMatrixInverse * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
  vec3 right = normalize((gl_ModelViewMatrixInverse * vec4(1.0, 0.0, 0.0, 0.0)).xyz);
  vec3 up = normalize((gl_ModelViewMatrixInverse * vec4(0.0, 1.0, 0.0, 0.0)).xyz);

  // The camera's direction in the instance's own frame picks the view.
  vec3 toCamera = camera - centre;
  float distance = length(toCamera);
  vec3 local = vec3(dot(toCamera, normalize(axisI)), dot(toCamera, normalize(axisJ)), dot(toCamera, normalize(axisK)));
  vec2 cell = AtlasCell(local / max(length(local), 0.0001));

  // The quad, scaled like the instance.
  vec2 offset = gl_MultiTexCoord1.xy * vec2(length(axisI), length(axisJ));
  vec4 world = vec4(centre + right * offset.x + up * offset.y, 1.0);

  vec4 eye = gl_ModelViewMatrix * world;
  gl_ClipVertex = eye;
  gl_Position = gl_ProjectionMatrix * eye;
  gl_TexCoord[0] = vec4((cell + gl_MultiTexCoord0.xy) * vec2(0.25, 0.5), 0.0, 1.0);

  // The atlas's normals are those of the camera that drew it: x right, y
  // down the image, z toward the camera.
  eyetangent = vec3(1.0, 0.0, 0.0);
  eyebinormal = vec3(0.0, -1.0, 0.0);
  eyenormal = vec3(0.0, 0.0, 1.0);
  float shown = distance >= billboardviewrange.x && distance < billboardviewrange.y ? 1.0 : 0.0;
  surfacecolor = vec4(1.0, 1.0, 1.0, shown);
}
