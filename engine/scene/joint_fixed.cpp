#include "engine/scene/joint_fixed.h"

#include "engine/physics/physics_binding.h"
#include "engine/scene/body.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

const TVec3 kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

TMat4 LibraryMatrix(const TBody& b) {
  TMat4 m = TMat4::Identity();
  physics::NewtonBodyGetMatrix(b.newtonBody, m.Pointer());
  return m;
}

}  // namespace

const ClassInfo& TJointFixed::StaticClass() {
  return DescribeClass<TJointFixed, TJoint>("TJointFixed");
}

Ref<TJointFixed> TJointFixed::Create(TBody& parent, TBody& child, const TVec3&) {
  CheckBodies(parent, child);
  // The library's matrices are rigid (the entity's may carry a scale), and
  // they are what the rows read on every step.
  const TMat4 pm = LibraryMatrix(parent), cm = LibraryMatrix(child);
  Ref<TJointFixed> j = New<TJointFixed>();
  j->childrelativeposition = TFormPointMat(cm.Translation(), nullptr, &pm);
  for (int i = 0; i < 3; ++i) {
    j->childrelativeaxes[i] = TFormVectorMat(kAxes[i], nullptr, &cm);
    j->parentrelativeaxes[i] = TFormVectorMat(kAxes[i], nullptr, &pm);
  }
  j->oparentmat = parent.mat;
  j->ochildmat = child.mat;
  NewtonWorld* nw = parent.world ? parent.world->newtonWorld : nullptr;
  if (!nw) RuntimeError("A joint needs bodies with physics bodies");
  NewtonJoint* handle = physics::NewtonConstraintCreateUserJoint(nw, 6, &TJointFixed::NewtonUserBilateralCallBack,
                                                                 nullptr, child.newtonBody, parent.newtonBody);
  if (handle) physics::NewtonJointSetUserData(handle, static_cast<TJoint*>(j.get()));
  j->Attach(handle, parent, child);
  return j;
}

void TJointFixed::NewtonUserBilateralCallBack(const NewtonJoint* handle, float timestep, int thread) {
  auto* j = static_cast<TJoint*>(physics::NewtonJointGetUserData(handle));
  if (auto* fixed = dynamic_cast<TJointFixed*>(j)) fixed->SubmitConstraint(timestep, thread);
}

void TJointFixed::SubmitConstraint(float, int) {
  if (!parent || !child || !world || !parent->Live() || !child->Live()) return;
  physics::WorldLock lock(world->newtonWorld);
  const TMat4 pm = LibraryMatrix(*parent), cm = LibraryMatrix(*child);
  const TVec3 anchor = pm.TimesPoint(childrelativeposition);
  const TVec3 origin = cm.Translation();
  auto row = [this](const TVec3& onChild, const TVec3& onParent, const TVec3& dir) {
    physics::NewtonUserJointSetRowStiffness(newtonJoint, stiffness);
    physics::NewtonUserJointAddLinearRow(newtonJoint, &onChild.x, &onParent.x, &dir.x);
  };
  for (const TVec3& dir : kAxes) row(origin, anchor, dir);
  // The axes rows: a point one arm along an axis of each body, both from
  // the anchor, kept together across the parent's other axes. Taken from
  // the anchor (not from each body's own origin) the points coincide
  // whenever the pose holds, so the rows ask for no tilt of their own.
  auto axisPoints = [&](int axis, TVec3& onChild, TVec3& onParent) {
    onParent = anchor + pm.TimesVector(parentrelativeaxes[axis]) * kAxisArm;
    onChild = origin + cm.TimesVector(childrelativeaxes[axis]) * kAxisArm;
  };
  TVec3 b, a;
  axisPoints(0, b, a);
  row(b, a, pm.J());
  row(b, a, pm.K());
  axisPoints(1, b, a);
  row(b, a, pm.K());
}

}  // namespace engine
