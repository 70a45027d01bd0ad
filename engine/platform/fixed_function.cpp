/*
 * Thin wrappers over fixed-function OpenGL calls. Each push selects the model-view stack before
 * saving it, so a caller that left the projection matrix current still saves and changes the right
 * matrix. PopModelView undoes one push.
 */
#include "engine/platform/fixed_function.h"

#include <GL/glew.h>

namespace engine::platform {

void PushModelView(const float* m) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(m);
}

void PushModelViewBox(float cx, float cy, float cz, float width, float height, float depth) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(cx, cy, cz);
  glScalef(width, height, depth);
}

void PopModelView() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void DrawUnitCube() {
  static const float v[8][3] = {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, .5f, -.5f}, {-.5f, .5f, -.5f},
                                {-.5f, -.5f, .5f},  {.5f, -.5f, .5f},  {.5f, .5f, .5f},  {-.5f, .5f, .5f}};
  // Each face lists four corners of v counter-clockwise as seen from outside; for example {0, 3,
  // 2, 1} is the z = -0.5 face.
  static const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  glBegin(GL_QUADS);
  for (const auto& f : faces)
    for (int i : f) glVertex3fv(v[i]);
  glEnd();
}

void SetAmbientLight(float r, float g, float b) {
  const GLfloat ambient[4] = {r, g, b, 1};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
}

}  // namespace engine::platform
