// TController: a character controller, a body that walks. It is an upright
// cylinder standing on its origin that the engine moves itself, once per
// physics step, from a heading, a forward and a sideways speed and a jump
// request. It keeps to the ground by casting its own shape downwards,
// climbs steps up to its step height, takes surfaces steeper than its
// maximum slope for walls, is pushed out of whatever it overlaps, pushes
// dynamic bodies away, rides on moving bodies, and crouches into a shorter
// cylinder, standing up again only where there is room.
//
// The physics library never simulates it: its body is static there, has no
// force or transform callback, and serves the controller's own queries.
// The world update steps every controller of its `controllers` list after
// the vehicles and before the library's step; only the last step of an
// update runs the full number of collision passes.
#pragma once

#include <array>

#include "engine/scene/body.h"

struct NewtonCollision;

namespace engine {

class TPick;

//@lua class
class TController : public TBody {
  ENGINE_CLASS(TController)
 public:
  // Joins the current world's controllers; key "class" = "Controller".
  TController();

  LinkRef controllerlink;  // in world->controllers
  TVec3 velocity_;         // world space, units per second
  int airborne = 0;        // 1 while no ground supports the controller
  // Per collision pass: the smallest (0) and largest (1) push per axis.
  std::array<TVec3, 2> direction{};
  float maxslope = 45;  // steepest walkable surface, degrees from horizontal
  float hardness = 1;   // factor on the push-out of a collision pass
  TVec3 movement;       // not read
  float deepest = 0;    // not read
  int iterations = 1;   // collision passes in the last step of an update
  float stepheight = 0.501f;  // start of the ground cast above the feet
  int stopfalling = 0;        // not read
  int moving = 0;             // not read
  TVec3 prevposition;         // before this step's move
  float height = 2;           // standing cylinder
  float radius = 0.5f;
  float stepextra = 0.05f;    // reach of the ground cast below the feet
  float climbspeed = 0;       // not read
  Ref<TBody> groundbody;      // stood on during the last step
  TVec3 collidedWithGroundPosition;  // the contact point on it
  TVec3 groundvelocity;              // of the ground under the feet
  float pickradiusoffset = -0.01f;   // not read
  TVec3 moveinput;  // x sideways speed, y pending jump speed, z forward speed
  float maxacceleration = 0.5f;  // largest change of horizontal speed per second
  float angle = 0;               // heading in force, degrees about +Y
  //@lua field readonly
  int _isactive = 0;             // 1 when the last step moved or turned it
  //@lua field readonly
  TVec3 precollisionposition;    // after the move, before the push-out
  //@lua field readonly
  TVec3 groundnormal;            // of the last ground hit, while hasgroundnormal
  int hasgroundnormal = 0;
  //@lua field readonly
  int crouchcollisionoccured = 0;  // result of the last stand-up test
  //@lua field
  float crouchheight = 0;
  //@lua field readonly
  int crouchmode = 0;  // 1 while crouched
  void* standbody = nullptr;         // not read
  //@lua field
  float newangle = 0;                // heading asked for by the last Update
  void* newtonmodifier = nullptr;    // not read
  void* newtoncrouchBody = nullptr;  // not read

  // ---- Body operations ----
  // Leaves the world's controllers, then frees as a body.
  //@lua void Free()
  void Free() override;
  //@lua int GetClass()
  int GetClass() const override { return kClassController; }
  // Stores the mass only: the library body stays massless.
  void SetMass(float m) override;
  // 1 while the velocity is not zero, else _isactive.
  //@lua int Active()
  int Active() const override;
  // With global 0 the vector is in the controller's space.
  void SetVelocity(const TVec3& v, int global) override;
  TVec3 GetVelocity(int global) override;

  // ---- Controller operations ----
  // Stores the input for the coming steps: heading, speeds (a jump keeps
  // the larger of the pending and the new one), crouching, the largest
  // acceleration and the pass count. Returns 0.
  //@lua int Update(float angle, float move, float strafe, float jump, float maxAcceleration, int iterations,
  //@+ int crouch)
  virtual int Update(float angle, float move, float strafe, float jump, float maxAcceleration, int iterations,
                     int crouch);
  //@lua int IsCrouched()
  virtual int IsCrouched() const { return crouchmode; }
  //@lua int IsAirborne()
  virtual int IsAirborne() const { return airborne; }
  // current moved towards target by at most step.
  static float Inc(float target, float current, float step);
  // One physics step; lastStep is non-zero in the last step of an update.
  virtual void Update_(int lastStep);
  // Snaps the feet onto the ground found below them.
  virtual void AlignToGroundConvex();
  // Non-zero crouches; 0 stands up where there is room.
  //@lua void Crouch(int mode)
  virtual void Crouch(int mode);
  virtual void UpdateCrouchCollision(TEntity& entity);
  virtual void UpdateCollision(TEntity& entity);
  // The highest walkable contact of the controller's own shape cast from
  // start to end, or null.
  virtual Ref<TPick> PickGround(const TVec3& start, const TVec3& end);

  // The library's query callbacks; they act on the current controller.
  static void NewtonBodyCrouchIterator(const NewtonBody* body, void* userData);
  static void NewtonBodyIterator(const NewtonBody* body, void* userData);
  static unsigned NewtonWorldRayPrefilterCallback(const NewtonBody* body, const NewtonCollision* collision,
                                                  void* userData);
  // The contacts of two bodies' collisions at their matrices: at most max,
  // 3 floats per point and normal (normals from body1 towards body0).
  static int NewtonBodyCollide(const NewtonBody* body0, const NewtonBody* body1, float* contacts, float* normals,
                               float* penetration, int max);

  // The controller whose step or stand-up test is running, or null.
  static TController* Current();

 protected:
  void MoveWorldLists(TWorld& from, TWorld& to) override;

 private:
  friend Ref<TController> CreateController(float, float, float, float, float);
  static void SetCurrent(TController* controller);
  // Remakes the library body on an upright cylinder standing on the origin.
  void RebuildBody(float cylinderRadius, float cylinderHeight);
  // 1 when the entity is one the controller collides with.
  bool Touches(TEntity& entity) const;
};

// A controller in the current world. A crouch height of 0 (or below, or no
// number) takes half the height. The step height given is raised by 0.01.
//@lua global TController CreateController(float height, float radius, float stepHeight, float maxSlope)
//@+ = CreateController(height, radius, stepHeight, maxSlope, 0)
Ref<TController> CreateController(float height, float radius, float stepHeight, float maxSlope,
                                  float crouchHeight);
// The controller's Update.
int UpdateController(TController& controller, float angle, float move, float strafe, float jump,
                     float maxAcceleration, int iterations, int crouch);
//@lua global int ControllerAirborne(TController& controller)
int ControllerAirborne(const TController& controller);
int ControllerCrouched(const TController& controller);

}  // namespace engine
