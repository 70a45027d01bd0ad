// Exports of the entity family: creation and freeing, transforms, the
// hierarchy and the host's user data. Positions, scales, translations and
// alignment vectors go through the vector maker (a NaN y takes x, a NaN z
// takes y); rotations, moves and turns are taken as given.
#include "engine/core/entity_data.h"
#include "engine/core/export_frame.h"
#include "engine/scene/export_args.h"
#include "engine/scene/pivot.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

using exports::Entity;

}  // namespace

ENGINE_EXPORT void* CreatePivot(void* parent) {
  return exports::Guard([&]() -> void* {
    // The Ref keeps the new pivot referenced until its handle is made from the raw pointer.
    Ref<TPivot> p = engine::CreatePivot(exports::OptArg<TEntity>(parent, "parent"));
    return exports::ToHandle(p.get());
  });
}

ENGINE_EXPORT int FreeEntity(void* entity) {
  // After Free, EntityExists can still read this handle and reports 0.
  return exports::Do([&] { Entity(entity).Free(); });
}

ENGINE_EXPORT int EntityExists(void* entity) {
  // A freed entity stays readable until the next collection point.
  return exports::Guard([&] {
    Object* o = exports::ToObject(entity);
    // The IsA check comes before the cast, so a handle of any other class gives 0 instead of
    // reading a field it does not have.
    return o && o->IsA(TEntity::StaticClass()) && static_cast<TEntity*>(o)->valid == 1 ? 1 : 0;
  });
}

ENGINE_EXPORT void* CopyEntity(void* entity, int recursive) {
  // The handle is taken from the raw pointer of the Ref that Copy returns.
  return exports::Guard([&]() -> void* { return exports::ToHandle(Entity(entity).Copy(recursive).get()); });
}

ENGINE_EXPORT int PositionEntity(void* entity, const float* position, int global) {
  // With the vector maker, {4, NaN, NaN} places the entity at (4, 4, 4). A nonzero global converts
  // the point into the parent's space.
  return exports::Do([&] { Entity(entity).SetPosition(exports::MadeVecArg<TVec3>(position, "position"), global); });
}

ENGINE_EXPORT int RotateEntity(void* entity, const float* rotation, int global) {
  // Rotations are read as given, so a NaN component passes through unchanged.
  return exports::Do([&] { Entity(entity).SetRotation(exports::VecArg<TVec3>(rotation, "rotation"), global); });
}

ENGINE_EXPORT int ScaleEntity(void* entity, const float* scale) {
  // A single number with NaN for y and z gives a uniform scale: {2, NaN, NaN} becomes (2, 2, 2).
  return exports::Do([&] { Entity(entity).SetScale(exports::MadeVecArg<TVec3>(scale, "scale")); });
}

ENGINE_EXPORT int MoveEntity(void* entity, const float* move, int flag) {
  // A nonzero flag moves |v| world units along the entity's own direction of v, ignoring its
  // scale. A zero flag moves by v transformed by the global matrix into the parent's space.
  return exports::Do([&] { Entity(entity).Move(exports::VecArg<TVec3>(move, "move"), flag); });
}

ENGINE_EXPORT int TranslateEntity(void* entity, const float* translation, int global) {
  return exports::Do(
      [&] { Entity(entity).Translate(exports::MadeVecArg<TVec3>(translation, "translation"), global); });
}

// A zero global turns about the entity's own axes, and a nonzero global turns about the world
// axes.
ENGINE_EXPORT int TurnEntity(void* entity, const float* turn, int global) {
  return exports::Do([&] { Entity(entity).Turn(exports::VecArg<TVec3>(turn, "turn"), global); });
}

ENGINE_EXPORT int AlignToVector(void* entity, const float* vector, int axis, float rate, float roll) {
  // Axis 3 points the entity's z along the vector, while axes 1 and 2 swap matrix rows so that x
  // or y is aligned instead. A rate above 1 is clamped to 1.
  return exports::Do(
      [&] { Entity(entity).AlignToVector(exports::MadeVecArg<TVec3>(vector, "vector"), axis, rate, roll); });
}

ENGINE_EXPORT int PointEntity(void* entity, void* target, int axis, float rate, float roll) {
  // The target is required. The direction used runs from this entity's global position to the
  // target's.
  return exports::Do([&] { Entity(entity).Point(exports::Arg<TEntity>(target, "target"), axis, rate, roll); });
}

ENGINE_EXPORT int EntityPosition(void* entity, float* position, int global) {
  // A nonzero global reads the translation of the global matrix. Zero reads the local position
  // field.
  return exports::Do([&] { exports::VecOut(Entity(entity).GetPosition(global), position, "position"); });
}

ENGINE_EXPORT int EntityRotation(void* entity, float* rotation, int global) {
  // A local read returns the Euler angles as last set, which may lie outside ±180. A global read
  // returns angles derived from the matrix.
  return exports::Do([&] { exports::VecOut(Entity(entity).GetRotation(global), rotation, "rotation"); });
}

ENGINE_EXPORT int EntityScale(void* entity, float* scale) {
  // This reads the local scale field. TEntity::GetScale(1) would give the global scale instead.
  return exports::Do([&] { exports::VecOut(Entity(entity).scale, scale, "scale"); });
}

ENGINE_EXPORT int EntityQuat(void* entity, float* quat) {
  // This returns the local quaternion, which is the authoritative local rotation.
  return exports::Do([&] { exports::VecOut(Entity(entity).quaternion, quat, "quat"); });
}

ENGINE_EXPORT int Slerp(const float* q0, const float* q1, float t, float* out) {
  return exports::Do([&] {
    const TQuat a = exports::VecArg<TQuat>(q0, "q0"), b = exports::VecArg<TQuat>(q1, "q1");
    // The quaternions are read from the host's buffers and interpolated with a.Slerp(b, t), with t
    // passed unclamped.
    exports::VecOut(a.Slerp(b, t), out, "out");
  });
}

ENGINE_EXPORT int SetEntityMatrix(void* entity, const float* matrix) {
  // The matrix is taken as the global one. Local position, rotation and scale are derived from it,
  // and the local scale is set to the global scale.
  return exports::Do([&] { Entity(entity).SetMatrix(exports::VecArg<TMat4>(matrix, "matrix")); });
}

ENGINE_EXPORT int GetEntityMatrix(void* entity, float* matrix) {
  return exports::Do([&] { exports::VecOut(Entity(entity).mat, matrix, "matrix"); });
}

ENGINE_EXPORT int EntityParent(void* entity, void* parent, int keepGlobal) {
  // SetParent raises a runtime error if the new parent is this entity or one of its descendants. A
  // nonzero keepGlobal preserves the world transform across the change.
  return exports::Do([&] { Entity(entity).SetParent(exports::OptArg<TEntity>(parent, "parent"), keepGlobal); });
}

ENGINE_EXPORT void* GetParent(void* entity) {
  return exports::Guard([&] { return exports::ToHandle(Entity(entity).parent.get()); });
}

ENGINE_EXPORT int CountChildren(void* entity) {
  return exports::Guard([&] { return Entity(entity).CountChildren(); });
}

ENGINE_EXPORT void* GetChild(void* entity, int index) {
  // The index is 1-based, and anything outside 1 to CountChildren raises "List index out of
  // range".
  return exports::Guard([&] { return exports::ToHandle(Entity(entity).GetChild(index)); });
}

ENGINE_EXPORT void* FindChild(void* entity, const char* name) {
  // The search checks the entity itself first, then its children depth-first in list order. It
  // compares the "name" value exactly, so an empty name matches the entity itself when it has no
  // name key.
  return exports::Guard([&] { return exports::ToHandle(Entity(entity).FindChild(exports::Str(name))); });
}

ENGINE_EXPORT float EntityDistance(void* a, void* b) {
  return exports::Guard([&] {
    // This is the same global-translation distance as scene::EntityDistance, but both handles are
    // checked as required arguments.
    return PointDistance(exports::Arg<TEntity>(a, "entity a").mat.Translation(),
                         exports::Arg<TEntity>(b, "entity b").mat.Translation());
  });
}

ENGINE_EXPORT int GetEntityAABB(void* entity, float* box) {
  // This writes the global box, which is rebuilt on each matrix update.
  return exports::Do([&] { exports::VecOut(Entity(entity).aabb, box, "box"); });
}

ENGINE_EXPORT int SetEntityUserData(void* entity, void* data) {
  return exports::Do([&] {
    TEntity& e = Entity(entity);
    // A null pointer clears the user data instead of storing a wrapper around null.
    if (!data) {
      e.userdata.reset();
      return;
    }
    // Each call wraps the pointer in a new TEntityData that replaces the previous one. The host's
    // pointer is stored, not what it points to.
    Ref<TEntityData> d = New<TEntityData>();
    d->data = data;
    e.userdata = d;
  });
}

ENGINE_EXPORT void* GetEntityUserData(void* entity) {
  return exports::Guard([&]() -> void* {
    Object* u = Entity(entity).userdata.get();
    // User data of any other class gives null rather than an invalid cast.
    return u && u->IsA(TEntityData::StaticClass()) ? static_cast<TEntityData*>(u)->data : nullptr;
  });
}
