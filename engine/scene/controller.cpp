// TController: creation, input, the body operations it overrides and its
// physics step. The ground cast, the push-out and crouching are in
// controller_collision.cpp.
#include "engine/scene/controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_util.h"
#include "engine/physics/physics_binding.h"
#include "engine/scene/collision_event_queue.h"
#include "engine/scene/space_transform.h"
#include "engine/scene/world.h"

namespace engine {

const ClassInfo& TController::StaticClass() {
  return DescribeClass<TController, TBody>("TController");
}

namespace {

// A function-local static, so one pointer is shared by all controllers. The library's query
// callbacks read it through Current to know which controller asked.
TController*& CurrentSlot() {
  static TController* current = nullptr;
  return current;
}

// The rotation part of m becomes a yaw of `degrees`; the translation stays.
void SetYaw(TMat4& m, float degrees) { m.SetRotation(EulerToQuat(0, degrees, 0)); }

}  // namespace

TController::TController() {
  if (world) controllerlink = world->controllers->AddLast(this);
  SetKey("class", "Controller");
}

TController* TController::Current() { return CurrentSlot(); }
void TController::SetCurrent(TController* controller) { CurrentSlot() = controller; }

// The hold keeps the controller alive while it leaves its lists. Clearing the current slot stops
// callbacks from reaching it afterwards.
void TController::Free() {
  Ref<TController> hold(this);
  if (CurrentSlot() == this) CurrentSlot() = nullptr;
  controllerlink.Remove();
  groundbody.reset();
  TBody::Free();
}

// The controller must also move into the destination world's controllers list, or that world would
// never step it.
void TController::MoveWorldLists(TWorld& from, TWorld& to) {
  TBody::MoveWorldLists(from, to);
  controllerlink.Remove();
  controllerlink = to.controllers->AddLast(this);
}

void TController::SetMass(float m) { mass = m; }

int TController::Active() const {
  if (velocity_.x != 0 || velocity_.y != 0 || velocity_.z != 0) return 1;
  return _isactive;
}

void TController::SetVelocity(const TVec3& v, int global) {
  // With global 0, v is in the controller's space and is converted to world space before storing.
  velocity_ = global ? v : TFormVector(v, this, nullptr);
}

TVec3 TController::GetVelocity(int global) { return global ? velocity_ : TFormVector(velocity_, nullptr, this); }

// A jump keeps the larger pending speed: pending 3 and new 2 keep 3. Update_ consumes it in the
// next step.
int TController::Update(float angle_, float move, float strafe, float jump, float maxAcceleration, int iterations_,
                        int crouch) {
  Ref<TController> hold(this);
  newangle = angle_;
  moveinput.x = strafe;
  moveinput.z = move;
  moveinput.y = std::max(moveinput.y, jump);
  Crouch(crouch);
  maxacceleration = maxAcceleration;
  iterations = iterations_;
  return 0;
}

// Example: target 5, current 4.9, step 0.5 gives 5. Target 0, current 1 gives 0.5.
float TController::Inc(float target, float current, float step) {
  if (current < target) return std::min(current + step, target);
  if (current > target) return std::max(current - step, target);
  return current;
}

void TController::Update_(int lastStep) {
  Ref<TController> hold(this);
  const float oldAngle = angle;
  angle = newangle;
  if (mass == 0) return;

  const TVec3 startPosition = position;
  SetYaw(mat, angle);
  SetCurrent(this);
  // This guard clears the current controller on every exit from the step.
  struct ClearCurrent {
    ~ClearCurrent() { SetCurrent(nullptr); }
  } clearCurrent;

  // Horizontal speed, changed by at most the acceleration per axis of the
  // heading's frame; the ground's own motion is added to what is wanted.
  TVec3 local = TFormVector(velocity_, nullptr, this);
  const TVec3 ground = TFormVector(groundvelocity, nullptr, this);
  // Steps are taken as 1/60 s: the default 0.5 gives about 0.0083 per step.
  const float step = maxacceleration / 60;
  local.x = Inc(moveinput.x + ground.x, local.x, step);
  local.z = Inc(moveinput.z + ground.z, local.z, step);
  velocity_ = TFormVector(local, this, nullptr);

  const bool jumped = moveinput.y > 0;
  if (jumped) velocity_.y += moveinput.y;
  moveinput.y = 0;
  // Gravity is added per step: a gravity y of -9.8 adds about -0.163.
  if (usegravity != 0 && world) velocity_.y += world->gravity.y / 60;

  airborne = 1;
  groundbody.reset();
  // The ground's carried velocity fades by 0.1 in length per step: a length of 0.25 becomes 0.15.
  if (const float l = groundvelocity.Length(); l > 0) groundvelocity = groundvelocity * (std::max(l - 0.1f, 0.0f) / l);

  // Back onto the last physics position: the world drew the controller
  // between its last two steps.
  prevquat = nextquat;
  if (nextmat.tw != 0) {
    mat = nextmat;
    prevmat = nextmat;
    position = nextmat.Translation();
  }

  // A rising controller, such as one that just jumped, skips the ground snap, which would
  // otherwise zero its downward speed and mark it grounded.
  if (velocity_.y <= 0) AlignToGroundConvex();

  const bool live = Live() && world && world->newtonWorld;
  prevposition = mat.Translation();
  mat.tx += velocity_.x / 60;
  mat.ty += velocity_.y / 60;
  mat.tz += velocity_.z / 60;
  // The library body is moved before the passes, so the box query below finds overlaps at the new
  // position.
  if (live) physics::NewtonBodySetMatrix(newtonBody, mat.Pointer());
  precollisionposition = mat.Translation();

  const int passes = lastStep ? iterations : 1;
  for (int pass = 0; pass < passes; ++pass) {
    // UpdateCollision keeps the per-axis minimum and maximum push starting from zero. For example,
    // pushes of +0.1 and +0.3 in x give 0 and 0.3, so the move is 0.3, not 0.4.
    direction = {};
    if (live) {
      // The body's box where it stands now, grown by 2 on every side.
      float p0[3], p1[3];
      physics::NewtonBodyGetAABB(newtonBody, p0, p1);
      for (int i = 0; i < 3; ++i) p0[i] -= 2, p1[i] += 2;
      physics::NewtonWorldForEachBodyInAABBDo(world->newtonWorld, p0, p1, &TController::NewtonBodyIterator, nullptr);
    }
    const TVec3 push = (direction[0] + direction[1]) * hardness;
    mat.tx += push.x;
    mat.ty += push.y;
    mat.tz += push.z;
    if (live) physics::NewtonBodySetMatrix(newtonBody, mat.Pointer());
  }

  // A jump stays airborne even if a contact in the passes reported ground.
  if (jumped) airborne = 1;
  // The velocity is taken from the real displacement: 0.05 in one step becomes 3 per second.
  velocity_ = (mat.Translation() - prevposition) * 60;
  if (!airborne) velocity_.y = std::min(velocity_.y, 0.0f);

  // Standing on a moving body: the velocity of the body at the contact.
  if (groundbody && groundbody->mass > 0) {
    const TVec3 v = groundbody->GetVelocity(1);
    const TVec3 w = groundbody->GetOmega(1);
    // GetOmega is in degrees. The contact's velocity is v plus omega cross r, with omega in
    // radians.
    const TVec3 omega{DegToRad(w.x), DegToRad(w.y), DegToRad(w.z)};
    const TVec3 r = collidedWithGroundPosition - groundbody->mat.Translation();
    groundvelocity = v + omega.Cross(r);
  }

  SetCurrent(nullptr);
  AddToActiveList(0);
  SetYaw(mat, angle);
  nextmat = mat;
  nextquat = EulerToQuat(0, angle, 0);
  _isactive = position == startPosition && angle == oldAngle ? 0 : 1;
}

Ref<TController> CreateController(float height, float radius, float stepHeight, float maxSlope,
                                  float crouchHeight) {
  Ref<TController> c = New<TController>();
  c->height = height;
  c->radius = radius;
  // A step height of 0.5 is stored as 0.51.
  c->stepheight = stepHeight + 0.01f;
  c->maxslope = maxSlope;
  // For example, a height of 1.8 with no crouch height gives 0.9.
  c->crouchheight = crouchHeight > 0 ? crouchHeight : height / 2;
  c->RebuildBody(radius, height);
  return c;
}

int UpdateController(TController& c, float angle, float move, float strafe, float jump, float maxAcceleration,
                     int iterations, int crouch) {
  return c.Update(angle, move, strafe, jump, maxAcceleration, iterations, crouch);
}

int ControllerAirborne(const TController& c) { return c.IsAirborne(); }
int ControllerCrouched(const TController& c) { return c.IsCrouched(); }

}  // namespace engine
