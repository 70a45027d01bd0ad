// TBody: an entity carried by one body of the physics library, built on a
// TShape. The physics steps move it; it keeps the matrices of its last two
// steps and is drawn blended between them. Angular values (omega, torque)
// are held and handed over in degrees and reach the library in radians.
//
// TBodyRef shares one shape loaded from a shape file among all the bodies
// loaded from the same resolved path.
#pragma once

#include <string>
#include <string_view>

#include "engine/physics/shape.h"
#include "engine/scene/entity.h"

namespace engine {

class TBodyRef;
class TSurface;

class TBody : public TEntity {
  ENGINE_CLASS(TBody)
 public:
  LinkRef bodieslink;  // in world->bodies
  int updateTicks = 0;
  TMat4 prevmat = TMat4::FromArray({}), nextmat = TMat4::FromArray({});
  TMat4 resetmatrix = TMat4::Identity();
  std::string path;
  Ref<TShape> shape;
  Ref<TBodyRef> reference;
  int isactive = 0;
  TQuat prevquat, nextquat;
  float buoyancyoffset = 0;
  TVec3 velocity, omega, force, torque, centerofmass;
  int stepmode = 1;
  int buoyant = 1;
  float elasticity = 0.3f;
  float softness = 0.5f;
  float staticfriction = 0.5f;
  float kineticfriction = 0.5f;
  Ref<TList> joints = NewList();  // TJoint: the joints attached to the body

  // Joins the current world's bodies and root group; key "class" = "Body".
  TBody();

  void Free() override;
  int GetClass() const override { return kClassBody; }
  LinkRef AddToGroup(TGroup& g) override;
  void UpdateMatrix(int updateChildren) override;
  // The entity's follow-ups, then each joint's matrix callback.
  void DoUpdateMatrixStuff() override;
  void SetNewtonBodyMatrix() override;
  // Id 101 sets the collision filter; the others are the entity's.
  void SetCallback(HostCallback fn, int id) override;
  // The library body's world box; an entity's point box without one.
  void UpdateAABB() override;
  Ref<TEntity> Copy(int recursive) override;
  void CopyTo(TEntity& target, int recursive) override;

  // Frees every joint of the body and starts a new, empty list.
  virtual void ClearJoints();

  // A body on the shape; with no shape (or no library) it has no physics body.
  static Ref<TBody> Create(TShape* shape);
  void CreateNewtonBody(TShape* shape);

  // 1 at a hit; points are in the collision's own space.
  int RayCast(const TVec3& start, const TVec3& end, TVec3& position, TVec3& normal);

  float GetMass();
  virtual void SetMass(float m);
  void SetMassCenter(const TVec3& c);
  void Reset();
  void Fix();
  void SetFriction(float s, float k);
  void SetDamping(float linear, float angular);
  void SetAutoSleepMode(int mode);
  void Freeze();
  void Unfreeze();
  int Frozen() const;
  virtual int Active() const;
  void SetGravityMode(int mode) { usegravity = static_cast<float>(mode); }
  void SetElasticity(float e) { elasticity = e; }
  void SetSoftness(float s) { softness = s; }
  void SetBuoyancyMode(int mode) { buoyant = mode; }
  void SetSweptCollisionMode(int mode);
  int GetSweptCollisionMode() const;

  virtual void SetVelocity(const TVec3& v, int global);
  void SetOmega(const TVec3& degrees, int global);
  void SetForce(const TVec3& v, int global);
  void SetTorque(const TVec3& v, int global);
  void AddForce(const TVec3& v, int global);
  void AddTorque(const TVec3& v, int global);
  void AddForceAtPoint(const TVec3& f, const TVec3& point);
  TVec3 GetVelocityAtPoint(const TVec3& point);
  virtual TVec3 GetVelocity(int global);
  TVec3 GetOmega(int global);  // degrees per second
  TVec3 CalcOmega(const TVec3& rotation, float rate);
  TVec3 CalcVelocity(const TVec3& target, float rate);

  // Blends the drawn matrix between prevmat and nextmat at fraction f.
  void Tween(float f);
  void AddToActiveList(int thread);

  // The library's callbacks.
  static void NewtonApplyForceAndTorque(const NewtonBody* body, float timestep, int thread);
  static void NewtonSetTransform(const NewtonBody* body, const float* matrix, int thread);
  static int NewtonGetBuoyancyPlane2(int collisionID, void* context, const float* matrix, float* plane);

  // True while the body has a library body to act on.
  bool Live() const;

 private:
  TVec3 ToWorld(const TVec3& v, int global) const;
};

class TBodyRef : public Object {
  ENGINE_CLASS(TBodyRef)
 public:
  Ref<TShape> shape;
  std::string path;
  int refcount = 0;

  void Free();
  Ref<TBody> Instance(TEntity* parent);
};

// Builders; a parent is attached keeping the body's local transform.
Ref<TBody> LoadBody(std::string_view path, TEntity* parent);
Ref<TBody> CreateBodyPivot(TEntity* parent);
Ref<TBody> CreateBodyBox(float width, float height, float depth, TEntity* parent);
Ref<TBody> CreateBodyCylinder(float radius, float height, TEntity* parent);
Ref<TBody> CreateBodyCone(float radius, float height, TEntity* parent);
Ref<TBody> CreateBodySphere(float radius, TEntity* parent);
// On the surface's triangles, or its convex hull; null when it yields none.
Ref<TBody> CreateBodyTree(TSurface& surface, TEntity* parent);
Ref<TBody> CreateBodyHull(TSurface& surface, TEntity* parent);

namespace scene {
// Installs the body's parts of the world update (showing moved bodies and
// their contact settings).
void InstallBodyHooks();
}  // namespace scene

}  // namespace engine
