// TEntity: local transform, global matrix, boxes and hierarchy.
//
// The global matrix is local·parentGlobal (the local transform first); a
// root entity's global matrix is its local one. `quaternion` is the
// authoritative local rotation and `rotation` follows it, except where Euler
// angles are set locally and kept as given (wrapped to ±360).
#include <cmath>

#include "engine/audio/source.h"
#include "engine/physics/physics_binding.h"
#include "engine/scene/entity.h"
#include "engine/scene/group.h"
#include "engine/scene/space_transform.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

// The caller must supply at least three floats.
TVec3 Vec3Of(const float* v) { return {v[0], v[1], v[2]}; }

// Rows for the axis-to-z form used by AlignToVector: axis 1 swaps i and k,
// axis 2 swaps j and k, the remaining row is negated to keep handedness.
void SwapAxisRows(TMat4& m, int axis) {
  // The lambda swaps rows a and b and negates row n, keeping the matrix's handedness.
  auto swap = [](float* a, float* b, float* n) {
    for (int c = 0; c < 3; ++c) {
      std::swap(a[c], b[c]);
      n[c] = -n[c];
    }
  };
  // Only axes 1 and 2 change the matrix. Any other axis, including 3, leaves it as it is.
  if (axis == 1) swap(&m.kx, &m.ix, &m.jx);
  else if (axis == 2) swap(&m.kx, &m.jx, &m.ix);
}

}  // namespace

// ---- readers --------------------------------------------------------------

TVec3 TEntity::GetPosition(int global) const { return global ? mat.Translation() : position; }

// A global read derives the angles from the matrix, while a local read returns the field as last
// set.
TVec3 TEntity::GetRotation(int global) const { return global ? mat.Rotation().ToEuler() : rotation; }

// A global read derives the scale from the matrix rows, so it includes the parents' scales.
TVec3 TEntity::GetScale(int global) const { return global ? mat.Scale() : scale; }

// ---- setters and motion ------------------------------------------------------

void TEntity::SetPositionf(float x, float y, float z, int global) { SetPosition(Vec3(x, y, z).Pointer(), global); }

void TEntity::SetPosition(const float* v, int global) {
  position = Vec3Of(v);
  // For a root entity, global and local coincide, so no conversion is made.
  if (global && parent) position = TFormPointMat(position, nullptr, &parent->mat);
  UpdateMatrix(1);
}

void TEntity::SetQuat(const TQuat& q, int global) {
  // rotation is derived from the quaternion here, so wrapped local angles are not kept.
  quaternion = global && parent ? TFormQuatMat(q, nullptr, &parent->mat) : q;
  rotation = quaternion.ToEuler();
  UpdateMatrix(1);
}

void TEntity::SetRotationf(float pitch, float yaw, float roll, int global) {
  const float v[3] = {pitch, yaw, roll};
  SetRotation(v, global);
}

void TEntity::SetRotation(const float* v, int global) {
  // In global mode, the angles pass through a quaternion and come back converted, so the original
  // values are not kept.
  if (global && parent) {
    TVec3 angles = Vec3Of(v);
    quaternion = TFormQuatMat(angles.ToQuat(), nullptr, &parent->mat);
    rotation = quaternion.ToEuler();
  } else {
    // A local set keeps the given angles in rotation, while the quaternion drives the matrix.
    rotation = Vec3Of(v);
    quaternion = rotation.ToQuat();  // wraps each angle of rotation to ±360
  }
  UpdateMatrix(1);
}

void TEntity::SetScalef(float x, float y, float z) { SetScale(Vec3(x, y, z).Pointer()); }

void TEntity::SetScale(const float* v) {
  scale = Vec3Of(v);
  UpdateMatrix(1);
}

void TEntity::Movef(float x, float y, float z, int flag) { Move(Vec3(x, y, z).Pointer(), flag); }

void TEntity::Move(const float* v, int flag) {
  const TVec3 d = Vec3Of(v);
  if (flag) {
    // |v| world units along the entity's own direction of v, whatever its scale.
    const float length = d.Length();
    // For example, a v of (0,0,2) moves the global translation 2 world units along the entity's
    // global z, since the direction is normalized and then rescaled by |v|.
    const TVec3 dir = TFormNormalMat(d.Normalize(), &mat, nullptr);
    const TVec3 t = mat.Translation().Plus(dir.Scale(length));
    // mat's translation is written ahead of time so the local position can be derived from it.
    // UpdateMatrix below rebuilds the full matrix from position.
    mat.tx = t.x, mat.ty = t.y, mat.tz = t.z;
    position = parent ? TFormPointMat(t, nullptr, &parent->mat) : t;
  } else {
    // The displacement is v transformed from the entity's space into the parent's space and then
    // added to the local position.
    position = position.Plus(TFormVectorMat(d, &mat, SpaceMatrix(parent.get())));
  }
  UpdateMatrix(1);
}

void TEntity::Turnf(float pitch, float yaw, float roll, int global) { Turn(Vec3(pitch, yaw, roll).Pointer(), global); }

void TEntity::Turn(const float* v, int global) {
  TVec3 angles = Vec3Of(v);
  TQuat q;
  if (!global) {
    // The turn first, then the current global rotation: about own axes.
    q = angles.ToQuat().Times(mat.Rotation().Normalize()).Normalize();
  } else {
    // The current global rotation, then the turn about the world axes.
    const TMat4 n = mat.Normalize();
    const TMat4 t = TMat4::FromRotation(angles.ToQuat());
    q = t.Times(n).Rotation2().Normalize();
  }
  // The rotation is computed globally, so it is converted into the parent's space before it
  // becomes the local quaternion.
  if (parent) q = TFormQuatMat(q, nullptr, &parent->mat);
  quaternion = q;
  rotation = quaternion.ToEuler();
  UpdateMatrix(1);
}

void TEntity::Translatef(float x, float y, float z, int global) {
  const float v[3] = {x, y, z};
  Translate(v, global);
}

void TEntity::Translate(const float* v, int global) {
  const TVec3 d = Vec3Of(v);
  // In global mode, d is added to the world translation and converted back into the parent's
  // space. Otherwise d is added to the local position along the parent's axes.
  if (global)
    position = TFormPointMat(mat.Translation().Plus(d), nullptr, SpaceMatrix(parent.get()));
  else
    position = position.Plus(d);
  UpdateMatrix(1);
}

void TEntity::Point(TEntity& t, int axis, float rate, float roll) {
  // The direction is the difference of the two global translations, so nesting in different
  // parents does not matter.
  const TVec3 d = t.mat.Translation().Minus(mat.Translation());
  AlignToVector(d.Pointer(), axis, rate, roll);
}

void TEntity::AlignToVectorf(float x, float y, float z, int axis, float rate, float roll) {
  const float v[3] = {x, y, z};
  AlignToVector(v, axis, rate, roll);
}

void TEntity::AlignToVector(const float* v, int axis, float rate, float roll) {
  Ref<TEntity> hold(this);
  // Only rates above 1 are clamped, and values below 0 pass unchanged.
  if (rate > 1) rate = 1;
  const double vx = v[0], vy = v[1], vz = v[2];
  // The global angles that point +z along v.
  const float pitch = static_cast<float>(ATan2Deg(-vy, std::sqrt(vx * vx + vz * vz)));
  // For example, v = (1,0,0) gives yaw atan2(-1,0) = -90 and pitch 0, while v = (0,1,0) gives
  // pitch -90.
  const float yaw = static_cast<float>(ATan2Deg(-vx, vz));
  // Normalizing removes the scale so that the rotation read from mat is a pure rotation.
  mat = mat.Normalize();
  TVec3 target{pitch, yaw, roll};
  if (rate == 1) {
    SetRotation(target.Pointer(), 1);
  } else {
    // The current rotation, with the chosen axis swapped into z, is slerped toward the target by
    // rate, and the result is set as a global rotation.
    TMat4 m = mat;
    SwapAxisRows(m, axis);
    quaternion = m.Rotation().Slerp(target.ToQuat(), rate);
    TVec3 angles = quaternion.ToEuler();
    SetRotation(angles.Pointer(), 1);
  }
  // With axis 3, z is already the aligned axis.
  if (axis == 3) return;
  // Swapping the rows of mat itself makes the chosen axis point along v. Because mat is changed
  // directly, the local fields, box and children are then refreshed by hand.
  SwapAxisRows(mat, axis);
  quaternion = TFormQuatMat(mat.Rotation(), nullptr, SpaceMatrix(parent.get()));
  rotation = quaternion.ToEuler();
  DoUpdateMatrixStuff();
  UpdateChildren();
}

void TEntity::AlignToElevation(float h) {
  const TVec3 p = mat.Translation();
  // Changes of 0.01 or less in height are ignored, which avoids a full matrix rebuild.
  if (std::fabs(double(h) - p.y) > 0.01) {
    const float v[3] = {p.x, h, p.z};
    SetPosition(v, 1);
  }
}

// ---- the matrix -------------------------------------------------------------

void TEntity::UpdateMatrix(int updateChildren) {
  Ref<TEntity> hold(this);
  networkmatrixreset = 1;
  if (parent) {
    TMat4 local;
    local.MakeTransRotScale(position, quaternion, scale);
    // A child's global matrix is the parent's global matrix times its local matrix. This relies on
    // the parent's mat already being current.
    Mat4MulAffine(parent->mat, local, mat);
  } else {
    mat.MakeTransRotScale(position, quaternion, scale);
  }
  // Children are rebuilt before this entity's box and callbacks are refreshed.
  if (updateChildren) UpdateChildren();
  DoUpdateMatrixStuff();
}

void TEntity::UpdateChildren() {
  if (kids->IsEmpty()) return;
  for (auto& kid : kids->Items<TEntity>()) kid->UpdateMatrix(1);
}

void TEntity::DoUpdateMatrixStuff() {
  Ref<TEntity> hold(this);
  SetNewtonBodyMatrix();
  Ref<TGroup> g = group;
  // This is evaluated before UpdateAABB, using the old box, so an entity that sat on the group's
  // edge marks the group altered even when it moves inward.
  const bool onEdge = g && g->aabb.IsOnEdge(aabb);
  UpdateAABB();
  if (g) {
    const TAABB& b = g->aabb;
    if (onEdge || aabb.x0 < b.x0 || aabb.y0 < b.y0 || aabb.z0 < b.z0 || aabb.x1 > b.x1 || aabb.y1 > b.y1 ||
        aabb.z1 > b.z1)
      g->altered = 1;
  }
  // The host callback runs after the box and group have been updated.
  CallHost(UpdateMatrixCallback);
  if (sources) {
    const TVec3 t = mat.Translation();
    // Every attached sound source is moved to the new global translation.
    for (auto& s : sources->Items<TSource>()) s->SetPosition(t.Pointer());
  }
}

void TEntity::SetNewtonBodyMatrix() {
  // While the world's physics update runs, the body matrix is not written.
  if (TWorld::PhysicsUpdating() || !newtonBody || !physics::LibraryLoaded()) return;
  physics::NewtonBodySetMatrix(newtonBody, mat.Pointer());
}

void TEntity::GetNewtonBodyMatrix() {
  // This copies the body's matrix into mat without updating the local fields or the box.
  if (newtonBody && physics::LibraryLoaded()) physics::NewtonBodyGetMatrix(newtonBody, mat.Pointer());
}

void TEntity::UpdateLocalOrientation() {
  const TMat4* p = SpaceMatrix(parent.get());
  position = TFormPointMat(mat.Translation(), nullptr, p);
  quaternion = TFormQuatMat(mat.Rotation(), nullptr, p);
  rotation = quaternion.ToEuler();
  // The local scale becomes the global scale, even under a scaled parent.
  scale = mat.Scale();  // the global scale
  localOrientationChanged = 0;
}

void TEntity::SetMatrix(const TMat4& m) {
  Ref<TEntity> hold(this);
  mat = m;
  localOrientationChanged = 1;
  UpdateLocalOrientation();
  DoUpdateMatrixStuff();
  UpdateChildren();
  // The scene-graph node is refreshed only when both the world and the entity use the scene graph
  // and the entity is shown.
  if (world && world->usescenegraph && useSceneGraph && !Hidden()) RefreshNode(0);
  UpdateOctreeNode();
}

// ---- boxes ------------------------------------------------------------------

void TEntity::UpdateAABB() {
  if (haslocalaabb) {
    // With a local box, the global box is that box transformed by mat. Otherwise the box collapses
    // to the point at the translation.
    aabb = localaabb.TForm(&mat, nullptr);
  } else {
    aabb = TAABB{};
    aabb.x0 = aabb.x1 = aabb.cx = mat.tx;
    aabb.y0 = aabb.y1 = aabb.cy = mat.ty;
    aabb.z0 = aabb.z1 = aabb.cz = mat.tz;
  }
  UpdateOctreeNode();
  // Every box change marks the recursive boxes stale.
  InvalidateRecursiveAABB();
}

void TEntity::UpdateRecursiveAABB(int force) {
  // The box is rebuilt only when it is stale or force is set. Children with no renderable entities
  // are skipped.
  if (recursiveaabbinvalidated || force) {
    recursiveaabbinvalidated = 0;
    recursiveaabb = aabb;
    // Each renderable child grows this box by its own (cached) recursive box.
    if (!kids->IsEmpty())
      for (auto& kid : kids->Items<TEntity>())
        if (kid->countrenderableentities != 0) kid->UpdateRecursiveAABB(force);
    recursiveaabb.Update();
    OctreeEntryChanged();
  }
  // The cached box is still added to the parent's box even when it was not rebuilt.
  if (countrenderableentities != 0 && parent) {
    parent->recursiveaabb.Add(recursiveaabb);
    parent->OctreeEntryChanged();
  }
}

// ---- hierarchy ----------------------------------------------------------------

void TEntity::IncrementRenderableEntities(int n) {
  if (n == 0) return;
  const int before = countrenderableentities;
  countrenderableentities += n;
  if (parent) {
    // The count change is passed up to the root, and only the root may refresh its octree node.
    parent->IncrementRenderableEntities(n);
  } else if ((n > 1 && before == 0) || (n <= 1 && countrenderableentities == 0)) {
    UpdateOctreeNode();
  }
}

void TEntity::SetParent(TEntity* p, int keepGlobal) {
  // A cycle would make the tree a loop that every walk follows for ever.
  for (const TEntity* e = p; e; e = e->parent.get())
    if (e == this) RuntimeError("An entity cannot be made a child of itself or of one of its descendants");
  Ref<TEntity> hold(this);
  Ref<TEntity> newParent(p);

  // The old parent's renderable count and recursive box drop this subtree's share before the
  // entity is unlinked.
  if (parent) {
    Ref<TEntity> old = parent;
    old->IncrementRenderableEntities(-countrenderableentities);
    if (countrenderableentities != 0) old->InvalidateRecursiveAABB();
    parentLink.Remove();
    // When the entity is detached, the global transform becomes the local one, since the entity is
    // a root at this point.
    if (keepGlobal) {
      quaternion = mat.Rotation();
      rotation = quaternion.ToEuler();
      position = mat.Translation();
      scale = mat.Scale();
    }
  }
  model.reset();
  if (p) {
    if (keepGlobal) {
      const TMat4 r = p->mat.Inverse().Times(mat);  // mat·inverse(P): first mat, then back out of P
      position = r.Translation();
      quaternion = r.Rotation();
      scale = r.Scale();
      rotation = quaternion.ToEuler();
    }
    parent = newParent;
    // The entity is appended at the end, so it becomes child number CountChildren of the new
    // parent.
    parentLink = p->kids->AddLast(this);
  } else {
    parent.reset();
  }
  UpdateMatrix(1);
  // Under a hidden parent, the entity takes a hierarchical hidden state.
  if (p && p->Hidden()) {
    hierarchalhidestate = 1;
    HideUpdate();
  }
  InvalidateRecursiveAABB();
  if (p) {
    p->InvalidateRecursiveAABB();
    // The new parent gains this subtree's renderable count, which propagates up to the root.
    if (countrenderableentities != 0) p->IncrementRenderableEntities(countrenderableentities);
  }
  UpdateOctreeNode();
}

TEntity* TEntity::FindChild(const std::string& name) {
  // A missing name key compares as "", so an empty name returns this entity.
  if (GetKey("name", "") == name) return this;
  for (auto& kid : kids->Items<TEntity>())
    if (TEntity* found = kid->FindChild(name)) return found;
  return nullptr;
}

int TEntity::CountChildren() const { return kids->Count(); }

TEntity* TEntity::GetChild(int index) const {
  // The index is 1-based, so 0 raises the error, and the list lookup uses index - 1.
  if (index < 1 || index > kids->Count()) RuntimeError("List index out of range");
  return static_cast<TEntity*>(kids->ValueAtIndex(index - 1));
}

}  // namespace engine
