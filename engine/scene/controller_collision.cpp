// TController's queries of the physics world: the ground cast that keeps it
// on its feet and lifts it onto steps, the push-out of everything it
// overlaps, and the room test of standing up from a crouch.
#include <algorithm>
#include <cmath>

#include "engine/core/math_util.h"
#include "engine/physics/collision_table.h"
#include "engine/physics/physics_binding.h"
#include "engine/physics/shape.h"
#include "engine/scene/collision_event_queue.h"
#include "engine/scene/controller.h"
#include "engine/scene/hooks.h"
#include "engine/scene/pick.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

constexpr int kGroundContacts = 10;
constexpr int kBodyContacts = 64;
// Slopes are compared in degrees from normals that carry rounding: a slope
// built at exactly the maximum must count as exactly the maximum.
constexpr float kSlopeTolerance = 0.01f;

// Degrees from horizontal of a surface with this normal y.
float SlopeOf(float ny) { return 90.0f - RadToDeg(std::asin(std::clamp(ny, -1.0f, 1.0f))); }

TVec3 Vec(const float* v) { return {v[0], v[1], v[2]}; }

// The physics library rounds the edges of convex shapes a little, so a cast
// cylinder meeting the edge of a step reports a normal tilted between the
// faces that meet there, where a sharp cylinder standing on the edge finds
// the face it stands on. On a triangle mesh the ground cast therefore takes
// the normal of the face under the contact: of the faces through the point
// that face the cast, the most upward one.
TVec3 GroundNormal(const NewtonBody* body, const TVec3& point, const TVec3& castNormal) {
  const NewtonCollision* collision = physics::NewtonBodyGetCollision(body);
  if (!collision) return castNormal;
  NewtonCollisionInfoRecord info;
  physics::NewtonCollisionGetInfo(collision, &info);
  if (info.collisionType != NEWTON_COLLISION_TREE) return castNormal;
  TMat4 m;
  physics::NewtonBodyGetMatrix(body, m.Pointer());
  const TVec3 local = m.Inverse().TimesPoint(point);
  constexpr float kReach = 0.005f;
  const float p0[3] = {local.x - kReach, local.y - kReach, local.z - kReach};
  const float p1[3] = {local.x + kReach, local.y + kReach, local.z + kReach};
  constexpr int kFaces = 16;
  const float* vertices = nullptr;
  int vertexCount = 0, stride = 0, indices[kFaces * 3], attributes[kFaces];
  const int faces = physics::NewtonTreeCollisionGetVertexListIndexListInAABB(collision, p0, p1, &vertices, &vertexCount,
                                                                            &stride, indices, kFaces, attributes);
  TVec3 best = castNormal;
  bool found = false;
  for (int f = 0; f < faces && vertices; ++f) {
    TVec3 corner[3];
    for (int k = 0; k < 3; ++k) {
      const int index = indices[3 * f + k];
      if (index < 0 || index >= vertexCount) return castNormal;
      corner[k] = Vec(reinterpret_cast<const float*>(reinterpret_cast<const char*>(vertices) + index * stride));
    }
    const TVec3 n = m.TimesVector((corner[1] - corner[0]).Cross(corner[2] - corner[1])).Normalize();
    if (n.Length() == 0) continue;
    // Only a face that the point lies on, turned towards the cast shape.
    if (std::fabs(n.Dot(point - m.TimesPoint(corner[0]))) > kReach) continue;
    const TVec3 facing = n.Dot(castNormal) < 0 ? -n : n;
    if (facing.Dot(castNormal) <= 0) continue;
    if (!found || facing.y > best.y) best = facing, found = true;
  }
  return best;
}

}  // namespace

bool TController::Touches(TEntity& e) const {
  return &e != this && !e.Hidden() && scene::CollisionResponseOf(collisiontype, e.collisiontype) != 0;
}

void TController::RebuildBody(float cylinderRadius, float cylinderHeight) {
  const float standOn[3] = {0, cylinderHeight / 2, 0};
  Ref<TShape> cylinder = CreateShapeCylinder(cylinderRadius, cylinderHeight, standOn);
  CreateNewtonBody(cylinder.get());
  if (!Live()) return;
  // Static for the library, which must never move it.
  physics::NewtonBodySetTransformCallback(newtonBody, nullptr);
  physics::NewtonBodySetForceAndTorqueCallback(newtonBody, nullptr);
  physics::NewtonBodySetMatrix(newtonBody, mat.Pointer());
}

// ---- ground -------------------------------------------------------------------

void TController::AlignToGroundConvex() {
  hasgroundnormal = 0;
  const TVec3 feet = mat.Translation();
  Ref<TPick> ground = PickGround({feet.x, feet.y + stepheight, feet.z}, {feet.x, feet.y - stepextra, feet.z});
  if (!ground) return;
  mat.ty = ground->y;
  groundnormal = ground->normal;
  hasgroundnormal = 1;
  airborne = 0;
  velocity_.y = std::max(velocity_.y, 0.0f);
}

Ref<TPick> TController::PickGround(const TVec3& start, const TVec3& end) {
  if (!Live() || !world || !world->newtonWorld) return nullptr;
  Ref<TController> hold(this);
  TController* const previous = Current();
  SetCurrent(this);
  TMat4 from = TMat4::Identity();
  from.tx = start.x, from.ty = start.y, from.tz = start.z;
  NewtonWorldConvexCastReturnInfo contacts[kGroundContacts];
  float hitParam = 0;
  const int count =
      physics::NewtonWorldConvexCast(world->newtonWorld, from.Pointer(), &end.x, physics::NewtonBodyGetCollision(newtonBody),
                                     &hitParam, nullptr, &TController::NewtonWorldRayPrefilterCallback, contacts,
                                     kGroundContacts, 0);
  SetCurrent(previous);

  // The highest contact that can be stood on; the first of equal heights.
  const NewtonWorldConvexCastReturnInfo* best = nullptr;
  TBody* bestBody = nullptr;
  TVec3 bestNormal;
  for (int i = 0; i < count; ++i) {
    const NewtonWorldConvexCastReturnInfo& c = contacts[i];
    auto* body = dynamic_cast<TBody*>(EntityOf(c.hitBody));
    if (!body) continue;
    const float y = c.point[1];
    if (!(y < mat.ty + stepheight && y >= end.y - stepextra)) continue;
    const TVec3 normal = GroundNormal(c.hitBody, Vec(c.point), Vec(c.normal));
    if (!(normal.y > 0) || SlopeOf(normal.y) > maxslope + kSlopeTolerance) continue;
    if (!scene::TerrainPointVisible(*body, Vec(c.point))) continue;
    if (!best || y > best->point[1]) best = &c, bestBody = body, bestNormal = normal;
  }
  if (!best) return nullptr;
  Ref<TPick> pick = New<TPick>();
  pick->entity = bestBody;
  pick->position = Vec(best->point);
  pick->normal = bestNormal;
  pick->x = best->point[0], pick->y = best->point[1], pick->z = best->point[2];
  pick->nx = bestNormal.x, pick->ny = bestNormal.y, pick->nz = bestNormal.z;
  return pick;
}

unsigned TController::NewtonWorldRayPrefilterCallback(const NewtonBody* body, const NewtonCollision*, void*) {
  TController* c = Current();
  TEntity* e = EntityOf(body);
  if (!c || !e || e == c || e->Hidden()) return 0;
  if (auto* b = dynamic_cast<TBody*>(e); b && b->stepmode == 0) return 0;
  // Only what the controller fully collides with holds it up.
  return scene::CollisionResponseOf(c->collisiontype, e->collisiontype) == 1 ? 1 : 0;
}

// ---- push-out -----------------------------------------------------------------

int TController::NewtonBodyCollide(const NewtonBody* body0, const NewtonBody* body1, float* contacts, float* normals,
                                   float* penetration, int max) {
  TMat4 m0, m1;
  physics::NewtonBodyGetMatrix(body0, m0.Pointer());
  physics::NewtonBodyGetMatrix(body1, m1.Pointer());
  return physics::NewtonCollisionCollide(physics::NewtonBodyGetWorld(body0), max, physics::NewtonBodyGetCollision(body0),
                                         m0.Pointer(), physics::NewtonBodyGetCollision(body1), m1.Pointer(), contacts,
                                         normals, penetration, 0);
}

void TController::NewtonBodyIterator(const NewtonBody* body, void*) {
  TController* c = Current();
  TEntity* e = EntityOf(body);
  if (c && e && c->Touches(*e)) c->UpdateCollision(*e);
}

void TController::UpdateCollision(TEntity& entity) {
  if (!entity.newtonBody || !Live()) return;
  Ref<TEntity> hold(&entity);
  const TVec3 centre = position + TVec3{0, height / 2, 0};
  float points[kBodyContacts * 3], normals[kBodyContacts * 3], depth[kBodyContacts];
  const int count = NewtonBodyCollide(entity.newtonBody, newtonBody, points, normals, depth, kBodyContacts);
  const int response = scene::CollisionResponseOf(collisiontype, entity.collisiontype);
  auto* body = dynamic_cast<TBody*>(&entity);
  for (int i = 0; i < count; ++i) {
    const TVec3 point = Vec(points + 3 * i);
    TVec3 normal = Vec(normals + 3 * i);
    const float penetration = depth[i];
    // Facing the controller.
    if (normal.Dot(centre - point) < 0) normal = -normal;
    if (!scene::TerrainPointVisible(entity, point)) continue;
    CollisionEventQueue::Instance().RecordPair(0, *this, entity, point, normal, TVec3{}, 0);
    if (response == 2) continue;
    if (body && body->mass > 0)
      body->AddForceAtPoint(normal * (-penetration * 60 * mass / body->mass), point);
    if (normal.y >= 0) {
      if (SlopeOf(normal.y) < maxslope - kSlopeTolerance) {
        airborne = 0;
        normal = {0, 1, 0};
        if (body) {
          groundbody = body;
          collidedWithGroundPosition = point;
        }
      } else {
        normal.y = 0;
        normal = normal.Normalize();
      }
    }
    if (penetration == 0) continue;
    const TVec3 push = normal * penetration;
    direction[0] = {std::min(direction[0].x, push.x), std::min(direction[0].y, push.y),
                    std::min(direction[0].z, push.z)};
    direction[1] = {std::max(direction[1].x, push.x), std::max(direction[1].y, push.y),
                    std::max(direction[1].z, push.z)};
  }
}

// ---- crouching ----------------------------------------------------------------

void TController::Crouch(int mode) {
  const int crouch = mode != 0 ? 1 : 0;
  if (crouchmode == crouch) return;
  Ref<TController> hold(this);
  if (crouch) {
    crouchmode = 1;
    RebuildBody(radius, crouchheight);
    return;
  }
  // A slightly thinner standing cylinder, so that walls touched do not count.
  RebuildBody(radius * 0.98f, height);
  TController* const previous = Current();
  SetCurrent(this);
  crouchcollisionoccured = 0;
  if (Live() && world && world->newtonWorld) {
    float p0[3], p1[3];
    physics::NewtonBodyGetAABB(newtonBody, p0, p1);
    for (int i = 0; i < 3; ++i) p0[i] -= 0.5f, p1[i] += 0.5f;
    physics::NewtonWorldForEachBodyInAABBDo(world->newtonWorld, p0, p1, &TController::NewtonBodyCrouchIterator,
                                            nullptr);
  }
  SetCurrent(previous);
  if (crouchcollisionoccured == 0) {
    crouchmode = 0;
    RebuildBody(radius, height);
  } else {
    RebuildBody(radius, crouchheight);
  }
}

void TController::NewtonBodyCrouchIterator(const NewtonBody* body, void*) {
  TController* c = Current();
  TEntity* e = EntityOf(body);
  if (c && e && c->Touches(*e)) c->UpdateCrouchCollision(*e);
}

void TController::UpdateCrouchCollision(TEntity& entity) {
  if (!entity.newtonBody || !Live()) return;
  float points[kBodyContacts * 3], normals[kBodyContacts * 3], depth[kBodyContacts];
  const int count = NewtonBodyCollide(entity.newtonBody, newtonBody, points, normals, depth, kBodyContacts);
  for (int i = 0; i < count; ++i)
    if (points[3 * i + 1] >= mat.ty + crouchheight) crouchcollisionoccured = 1;
}

}  // namespace engine
