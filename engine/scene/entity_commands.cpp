#include "engine/scene/entity_commands.h"

#include <GL/glew.h>

#include <cmath>
#include <limits>

#include "engine/scene/entity.h"
#include "engine/scene/render_view.h"

namespace engine::scene {

float EntityDistance(const TEntity& a, const TEntity& b) {
  return PointDistance(a.mat.Translation(), b.mat.Translation());
}

float EntityDistanceSquared(const TEntity& a, const TEntity& b) {
  return PointDistanceSquared(a.mat.Translation(), b.mat.Translation());
}

void CopyEntityKeys(TEntity& source, TEntity& destination) {
  const std::string cls = destination.GetKey("class", "");
  const auto copy = source.keys;  // source and destination may be one entity
  destination.keys = copy;
  destination.SetKey("class", cls);
}

int EntityCulled(TEntity& e, RenderView& camera) {
  Ref<TEntity> hold(&e);
  if (e.Culled(camera)) return 1;
  return e.OcclusionCulled(camera);
}

int GetEntityType(const TEntity& e) {
  // Scripts may store any number in the field; keep the conversion defined.
  const double t = std::trunc(double(e.collisiontype));
  if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max())) return 0;
  return static_cast<int>(t);
}

int EntityExists(const TEntity* e) { return e && e->valid == 1 ? 1 : 0; }

void UpdateEntityAABB(TEntity& e, int flag) {
  if (flag)
    e.UpdateAABB();
  else
    e.UpdateLocalAABB();
}

void DrawAABB(const TAABB& b, int mode) {
  if (mode == 0) {
    glBegin(GL_LINE_LOOP);
    glVertex3f(b.x0, b.y0, b.z0);
    glVertex3f(b.x1, b.y0, b.z0);
    glVertex3f(b.x1, b.y0, b.z1);
    glVertex3f(b.x0, b.y0, b.z1);
    glEnd();
    glBegin(GL_LINE_LOOP);
    glVertex3f(b.x0, b.y1, b.z0);
    glVertex3f(b.x1, b.y1, b.z0);
    glVertex3f(b.x1, b.y1, b.z1);
    glVertex3f(b.x0, b.y1, b.z1);
    glEnd();
    glBegin(GL_LINES);
    const float corners[4][2] = {{b.x0, b.z0}, {b.x1, b.z0}, {b.x0, b.z1}, {b.x1, b.z1}};
    for (const auto& c : corners) {
      glVertex3f(c[0], b.y0, c[1]);
      glVertex3f(c[0], b.y1, c[1]);
    }
    glEnd();
  } else if (mode == 1) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(b.cx, b.cy, b.cz);
    glScalef(b.w, b.h, b.d);
    RenderView::DrawUnitCube();
    glPopMatrix();
  }
}

}  // namespace engine::scene
