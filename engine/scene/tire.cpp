#include "engine/scene/tire.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/math_util.h"
#include "engine/physics/collision_table.h"
#include "engine/physics/physics_binding.h"
#include "engine/scene/body.h"
#include "engine/scene/collision_event_queue.h"
#include "engine/scene/hooks.h"
#include "engine/scene/pick.h"
#include "engine/scene/vehicle.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"

namespace engine {

namespace {

// The cast box: 0.1 on each side, its centre 0.05 above its origin.
constexpr float kCastBox = 0.1f;
// How far below full extension the cast still looks for ground.
constexpr float kCastReach = 0.1f;
constexpr int kMaxCastContacts = 100;
// A slope this steep (degrees) or more leaves the tire airborne, though it
// still pushes.
constexpr float kSteepSlope = 45;

// The chassis being stepped and its collision type, for the prefilter.
struct CastState {
  TBody* chassis = nullptr;
  float collisionType = 0;
};
CastState& Current() {
  static CastState s;
  return s;
}

// The contact buffer shared by every cast.
std::array<NewtonWorldConvexCastReturnInfo, kMaxCastContacts>& Contacts() {
  static auto* c = new std::array<NewtonWorldConvexCastReturnInfo, kMaxCastContacts>;
  return *c;
}

// The chassis's latest physics matrix with unit axes.
TMat4 PhysicsFrame(const TBody& chassis) { return chassis.nextmat.Normalize(); }

}  // namespace

const ClassInfo& TTire::StaticClass() {
  return DescribeClass<TTire, Object>("TTire");
}

TTire::TTire() = default;
TTire::~TTire() = default;

TBody* TTire::Chassis() const { return vehicle ? vehicle->parent.get() : nullptr; }

void TTire::Free() {
  vehicle = nullptr;
  if (shape && shapeWorld_ && physics::LibraryLoaded()) physics::NewtonReleaseCollision(shapeWorld_, shape);
  shape = nullptr;
  shapeWorld_ = nullptr;
}

TMat4 TTire::GetMatrix() const {
  // As a child of the chassis: placed at the mount point, turned to the
  // steer angle, moved down its own y by the suspension travel, then pitched
  // by the rolling angle (Euler pitch and yaw: pitch first, then yaw).
  TMat4 local = TMat4::FromYawPitchRoll(angle, rotation, 0);
  const float travel = suspensionlength + L_comp_prev;
  local.tx = position.x;
  local.ty = position.y - travel;
  local.tz = position.z;
  local.tw = 1;
  const TBody* chassis = Chassis();
  if (!chassis) return local;
  TMat4 global;
  Mat4MulAffine(chassis->mat, local, global);
  return global;
}

void TTire::UpdateSuspension() {
  TBody* chassis = Chassis();
  if (!chassis || !chassis->world || !chassis->world->newtonWorld || !physics::LibraryLoaded()) return;
  TWorld& world = *chassis->world;
  const TMat4 m = PhysicsFrame(*chassis);
  const TVec3 up = m.J();
  const TVec3 mount = m.TimesPoint(position);
  const TVec3 start = mount - up * radius;
  const TVec3 end = start - up * (suspensionlength + kCastReach);

  airborne = 1;
  if (!shape) {
    TMat4 offset = TMat4::FromTranslation({0, kCastBox * 0.5f, 0});
    shape = physics::NewtonCreateBox(world.newtonWorld, kCastBox, kCastBox, kCastBox, 0, offset.Pointer());
    shapeWorld_ = world.newtonWorld;
  }
  TMat4 cast = m;
  cast.tx = start.x;
  cast.ty = start.y + radius;
  cast.tz = start.z;
  {
    CastState& s = Current();
    s.chassis = chassis;
    s.collisionType = chassis->collisiontype;
    pick = ConvexCast(world, cast, end, shape);
    s.chassis = nullptr;
  }
  if (!pick) {
    L_comp_prev = 0;
    return;
  }

  airborne = 0;
  const TVec3 contact = pick->position, normal = pick->normal;
  // The ground contact raises events for both parties, with no force and
  // speed 0.
  CollisionEventQueue::Instance().RecordPair(0, *chassis, *pick->entity, contact, normal, TVec3{}, 0);
  // From here on the contact is kept in the chassis's space.
  pick->position = TFormPointMat(contact, nullptr, &m);
  pick->x = pick->position.x;
  pick->y = pick->position.y;
  pick->z = pick->position.z;

  // Extension: from -suspensionlength (fully compressed) to the cast's
  // reach beyond full extension.
  float x = (TFormPointMat(start, nullptr, &m).y - pick->position.y) - suspensionlength;
  const float grip = std::clamp(normal.Dot(up), 0.0f, 1.0f);
  if (grip < 0.5f) {
    x = 0;
    speed = 0;
  } else {
    speed *= grip;
    x *= grip;
  }
  const float spring = x * springconstant;
  const float damper = (x - L_comp_prev) * springdamping;
  L_comp_prev = std::clamp(x, -suspensionlength, 0.0f);

  // The push along the chassis's up axis, seen in its yaw frame: on gentle
  // ground it loses its sideways part there; steep ground still takes the
  // whole push but leaves the tire airborne.
  TMat4 yawFrame = TMat4::FromYaw(chassis->nextquat.Yaw());
  yawFrame.tx = m.tx;
  yawFrame.ty = m.ty;
  yawFrame.tz = m.tz;
  TVec3 f = TFormVectorMat(up * -(spring + damper), nullptr, &yawFrame);
  const float slope = 90.0f - static_cast<float>(std::asin(std::clamp(double(normal.y), -1.0, 1.0)) * 180.0 / kPi);
  if (slope < kSteepSlope)
    f.x = 0;
  else
    airborne = 1;
  chassis->AddForceAtPoint(yawFrame.TimesVector(f), start);
}

void TTire::Update(TVehicle& v) {
  Ref<TTire> hold(this);
  TBody* chassis = v.parent.get();
  if (!chassis) return;
  UpdateSuspension();
  const TMat4 m = PhysicsFrame(*chassis);
  if (!airborne) {
    // Drive along the steered wheel, grip across it.
    const TMat4 wheel = m.Times(TMat4::FromYaw(angle));
    contactposition = m.TimesPoint(position);
    const TVec3 velocity = TFormVectorMat(chassis->GetVelocityAtPoint(contactposition), nullptr, &wheel);
    const TVec3 force{-velocity.x * chassis->mass, 0, speed};
    chassis->AddForceAtPoint(wheel.TimesVector(force), contactposition);
  }
  const double circumference = 2 * kPi * radius;
  if (circumference > 0) {
    if (airborne || longtudinalslippage != 0) {
      turnspeed = static_cast<float>((turnspeed + speed / circumference * 360.0 / 60.0 * 0.03) * 0.995);
      haslastposition = 0;
    } else if (haslastposition) {
      const float travelled = position.z - TFormPointMat(lastposition, nullptr, &m).z;
      turnspeed = static_cast<float>(travelled / circumference * 360.0);
    }
  }
  rotation += turnspeed;
  lastposition = m.TimesPoint(position);
  haslastposition = 1;
}

Ref<TPick> TTire::ConvexCast(TWorld& world, const TMat4& matrix, const TVec3& target, NewtonCollision* castShape) {
  if (!world.newtonWorld || !castShape || !physics::LibraryLoaded()) return nullptr;
  auto& contacts = Contacts();
  float hitParam = 1;
  const int n = physics::NewtonWorldConvexCast(world.newtonWorld, matrix.Pointer(), &target.x, castShape, &hitParam,
                                               nullptr, &TTire::PreFilter, contacts.data(), kMaxCastContacts, 0);
  int best = -1;
  for (int i = 0; i < std::min(n, kMaxCastContacts); ++i) {
    const NewtonWorldConvexCastReturnInfo& c = contacts[static_cast<std::size_t>(i)];
    TEntity* e = EntityOf(c.hitBody);
    if (!e) continue;
    const TVec3 point{c.point[0], c.point[1], c.point[2]};
    if (!scene::TerrainPointVisible(*e, point)) continue;
    if (best < 0 || c.hitParam < contacts[static_cast<std::size_t>(best)].hitParam) best = i;
  }
  if (best < 0) return nullptr;
  const NewtonWorldConvexCastReturnInfo& c = contacts[static_cast<std::size_t>(best)];
  Ref<TPick> p = New<TPick>();
  p->entity = Ref<TEntity>(EntityOf(c.hitBody));
  p->position = {c.point[0], c.point[1], c.point[2]};
  p->normal = {c.normal[0], c.normal[1], c.normal[2]};
  p->x = p->position.x, p->y = p->position.y, p->z = p->position.z;
  p->nx = p->normal.x, p->ny = p->normal.y, p->nz = p->normal.z;
  return p;
}

unsigned TTire::PreFilter(const NewtonBody* body, const NewtonCollision*, void*) {
  const TEntity* e = EntityOf(body);
  const CastState& s = Current();
  if (!e || e == s.chassis || e->Hidden()) return 0;
  return scene::CollisionResponseOf(e->collisiontype, s.collisionType) == 1 ? 1 : 0;
}

}  // namespace engine
