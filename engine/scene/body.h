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

//@lua class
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
  //@lua field velocity
  //@lua field omega
  //@lua field force
  //@lua field torque
  //@lua field centerofmass
  TVec3 velocity, omega, force, torque, centerofmass;
  //@lua field
  int stepmode = 1;
  //@lua field
  int buoyant = 1;
  //@lua field
  float elasticity = 0.3f;
  //@lua field
  float softness = 0.5f;
  //@lua field
  float staticfriction = 0.5f;
  //@lua field
  //@lua field pushable get=0
  //@lua field surface get=nullptr
  //@lua field debugshader get=nullptr
  float kineticfriction = 0.5f;
  //@lua field readonly
  Ref<TList> joints = NewList();  // TJoint: the joints attached to the body

  // Joins the current world's bodies and root group; key "class" = "Body".
  TBody();

  //@lua void Free()
  void Free() override;
  //@lua int GetClass()
  int GetClass() const override { return kClassBody; }
  //@lua void AddToGroup(TGroup& group)
  LinkRef AddToGroup(TGroup& g) override;
  //@lua void UpdateMatrix(int updateChildren)
  void UpdateMatrix(int updateChildren) override;
  // The entity's follow-ups, then each joint's matrix callback.
  //@lua void DoUpdateMatrixStuff()
  void DoUpdateMatrixStuff() override;
  //@lua void SetNewtonBodyMatrix()
  void SetNewtonBodyMatrix() override;
  // Id 101 sets the collision filter; the others are the entity's.
  void SetCallback(HostCallback fn, int id) override;
  // The library body's world box; an entity's point box without one.
  //@lua void Show()
  //@lua void SetMatrix(TMat4& matrix)
  //@lua void UpdateAABB()
  void UpdateAABB() override;
  //@lua TEntity Copy(int recursive)
  Ref<TEntity> Copy(int recursive) override;
  //@lua void CopyTo(TEntity& target, int recursive)
  void CopyTo(TEntity& target, int recursive) override;

  // Frees every joint of the body and starts a new, empty list.
  //@lua void ClearJoints()
  virtual void ClearJoints();

  // A body on the shape; with no shape (or no library) it has no physics body.
  static Ref<TBody> Create(TShape* shape);
  //@lua void CreateNewtonBody(TShape* shape)
  void CreateNewtonBody(TShape* shape);

  // 1 at a hit; points are in the collision's own space.
  //@lua int RayCast(TVec3& start, TVec3& end, TVec3& position, TVec3& normal)
  int RayCast(const TVec3& start, const TVec3& end, TVec3& position, TVec3& normal);

  //@lua float GetMass()
  float GetMass();
  //@lua void SetMass(float mass)
  virtual void SetMass(float m);
  //@lua void SetMassCenter(TVec3& center)
  void SetMassCenter(const TVec3& c);
  //@lua void Reset()
  void Reset();
  //@lua void Fix()
  void Fix();
  //@lua void SetFriction(float staticFriction, float kineticFriction)
  void SetFriction(float s, float k);
  //@lua void SetDamping(float linear, float angular)
  void SetDamping(float linear, float angular);
  //@lua void SetAutoSleepMode(int mode)
  void SetAutoSleepMode(int mode);
  //@lua void Freeze()
  void Freeze();
  //@lua void Unfreeze()
  void Unfreeze();
  //@lua int Frozen()
  int Frozen() const;
  //@lua int Active()
  virtual int Active() const;
  //@lua void SetGravityMode(int mode)
  void SetGravityMode(int mode) { usegravity = static_cast<float>(mode); }
  //@lua void SetElasticity(float elasticity)
  void SetElasticity(float e) { elasticity = e; }
  //@lua void SetSoftness(float softness)
  void SetSoftness(float s) { softness = s; }
  //@lua void SetBuoyancyMode(int mode)
  void SetBuoyancyMode(int mode) { buoyant = mode; }
  //@lua void SetSweptCollisionMode(int mode)
  void SetSweptCollisionMode(int mode);
  //@lua int GetSweptCollisionMode()
  int GetSweptCollisionMode() const;

  //@lua void SetVelocity(TVec3& velocity, int global)
  virtual void SetVelocity(const TVec3& v, int global);
  //@lua void SetOmega(TVec3& omega, int global)
  void SetOmega(const TVec3& degrees, int global);
  //@lua void SetForce(TVec3& force, int global)
  void SetForce(const TVec3& v, int global);
  //@lua void SetTorque(TVec3& torque, int global)
  void SetTorque(const TVec3& v, int global);
  //@lua void AddForcef(float x, float y, float z, int global) = self->AddForce(Vec3(x, y, z), global)
  //@lua void AddForce(TVec3& force, int global)
  void AddForce(const TVec3& v, int global);
  //@lua void AddTorque(TVec3& torque, int global)
  void AddTorque(const TVec3& v, int global);
  //@lua void AddForceAtPoint(TVec3& force, TVec3& point)
  void AddForceAtPoint(const TVec3& f, const TVec3& point);
  //@lua TVec3 GetVelocityAtPoint(TVec3& point)
  TVec3 GetVelocityAtPoint(const TVec3& point);
  //@lua TVec3 GetVelocity(int global)
  virtual TVec3 GetVelocity(int global);
  //@lua TVec3 GetOmega(int global)
  TVec3 GetOmega(int global);  // degrees per second
  //@lua TVec3 CalcOmega(TVec3& rotation, float rate)
  TVec3 CalcOmega(const TVec3& rotation, float rate);
  //@lua TVec3 CalcVelocity(TVec3& target, float rate)
  TVec3 CalcVelocity(const TVec3& target, float rate);

  // Blends the drawn matrix between prevmat and nextmat at fraction f; the
  // body keeps its scale (the physics matrices carry none).
  //@lua void Tween(float f)
  void Tween(float f);
  //@lua void AddToActiveList(int thread)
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
//@lua global TBody LoadBody(string path, TEntity* parent)
Ref<TBody> LoadBody(std::string_view path, TEntity* parent);
//@lua global TBody CreateBodyPivot(TEntity* parent)
Ref<TBody> CreateBodyPivot(TEntity* parent);
//@lua global TBody CreateBodyBox(float width, float height, float depth, TEntity* parent)
Ref<TBody> CreateBodyBox(float width, float height, float depth, TEntity* parent);
//@lua global TBody CreateBodyCylinder(float radius, float height, TEntity* parent)
Ref<TBody> CreateBodyCylinder(float radius, float height, TEntity* parent);
//@lua global TBody CreateBodyCone(float radius, float height, TEntity* parent)
Ref<TBody> CreateBodyCone(float radius, float height, TEntity* parent);
//@lua global TBody CreateBodySphere(float radius, TEntity* parent)
Ref<TBody> CreateBodySphere(float radius, TEntity* parent);
// On the surface's triangles, or its convex hull; null when it yields none.
//@lua include engine/surface/surface.h
//@lua global TBody CreateBodyTree(TSurface& surface, TEntity* parent)
//@lua extend TSurface TBody ToBody(int hull)
//@+ = hull ? CreateBodyHull(*self, nullptr) : CreateBodyTree(*self, nullptr)
Ref<TBody> CreateBodyTree(TSurface& surface, TEntity* parent);
//@lua global TBody CreateBodyHull(TSurface& surface, TEntity* parent)
Ref<TBody> CreateBodyHull(TSurface& surface, TEntity* parent);

namespace scene {

// The world update's step for each body the physics steps moved (valid and
// not networked), after the steps: a body is shown between its last two
// physics matrices at the carried fraction or, with exact, at its newest
// one, and leaves its active state; any other entity with a physics body
// takes that body's matrix.
void ShowMovedBody(TEntity& body, float fraction, int exact);

// What contact handling reads of each body of a touching pair; an entity
// that is not a body has a new body's values.
struct BodyContactSettings {
  float elasticity = 0.3f;
  float softness = 0.5f;
  float staticfriction = 0.5f;
  float kineticfriction = 0.5f;
};
BodyContactSettings ContactSettingsOf(const TEntity& body);

}  // namespace scene

}  // namespace engine
