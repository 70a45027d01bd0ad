// Exports of the entity family: creation and freeing, transforms, the
// hierarchy and the host's user data. Vector arguments are float arrays,
// read for inputs and written for outputs.
#include "engine/core/entity_data.h"
#include "engine/core/export_frame.h"
#include "engine/scene/pivot.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

TEntity& Entity(void* handle) { return exports::Arg<TEntity>(handle, "entity"); }

// The array as given, or completed by the vector maker (a NaN y takes x, a
// NaN z takes y).
TVec3 Raw(const float* v) { return {v[0], v[1], v[2]}; }
TVec3 Made(const float* v) { return Vec3(v[0], v[1], v[2]); }

void Out(const TVec3& v, float* out) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }


}  // namespace

ENGINE_EXPORT void* CreatePivot(void* parent) {
  return exports::Guard([&]() -> void* {
    Ref<TPivot> p = engine::CreatePivot(exports::OptArg<TEntity>(parent, "parent"));
    return exports::ToHandle(p.get());
  });
}

ENGINE_EXPORT int FreeEntity(void* entity) {
  return exports::Do([&] { Entity(entity).Free(); });
}

ENGINE_EXPORT int EntityExists(void* entity) {
  // A freed entity stays readable until the next collection point.
  return exports::Guard([&] {
    Object* o = exports::ToObject(entity);
    return o && o->IsA(TEntity::StaticClass()) && static_cast<TEntity*>(o)->valid == 1 ? 1 : 0;
  });
}

ENGINE_EXPORT void* CopyEntity(void* entity, int recursive) {
  return exports::Guard([&]() -> void* { return exports::ToHandle(Entity(entity).Copy(recursive).get()); });
}

ENGINE_EXPORT int PositionEntity(void* entity, const float* position, int global) {
  return exports::Do([&] { Entity(entity).SetPosition(Made(position), global); });
}

ENGINE_EXPORT int RotateEntity(void* entity, const float* rotation, int global) {
  return exports::Do([&] { Entity(entity).SetRotation(Raw(rotation), global); });
}

ENGINE_EXPORT int ScaleEntity(void* entity, const float* scale) {
  return exports::Do([&] { Entity(entity).SetScale(Made(scale)); });
}

ENGINE_EXPORT int MoveEntity(void* entity, const float* move, int flag) {
  return exports::Do([&] { Entity(entity).Move(Raw(move), flag); });
}

ENGINE_EXPORT int TranslateEntity(void* entity, const float* translation, int global) {
  return exports::Do([&] { Entity(entity).Translate(Made(translation), global); });
}

ENGINE_EXPORT int TurnEntity(void* entity, const float* turn, int global) {
  return exports::Do([&] { Entity(entity).Turn(Raw(turn), global); });
}

ENGINE_EXPORT int AlignToVector(void* entity, const float* vector, int axis, float rate, float roll) {
  return exports::Do([&] { Entity(entity).AlignToVector(Made(vector), axis, rate, roll); });
}

ENGINE_EXPORT int PointEntity(void* entity, void* target, int axis, float rate, float roll) {
  return exports::Do([&] { Entity(entity).Point(exports::Arg<TEntity>(target, "target"), axis, rate, roll); });
}

ENGINE_EXPORT int EntityPosition(void* entity, float* position, int global) {
  return exports::Do([&] { Out(Entity(entity).GetPosition(global), position); });
}

ENGINE_EXPORT int EntityRotation(void* entity, float* rotation, int global) {
  return exports::Do([&] { Out(Entity(entity).GetRotation(global), rotation); });
}

ENGINE_EXPORT int EntityScale(void* entity, float* scale) {
  return exports::Do([&] { Out(Entity(entity).scale, scale); });
}

ENGINE_EXPORT int EntityQuat(void* entity, float* quat) {
  return exports::Do([&] {
    const TQuat& q = Entity(entity).quaternion;
    quat[0] = q.x, quat[1] = q.y, quat[2] = q.z, quat[3] = q.w;
  });
}

ENGINE_EXPORT int Slerp(const float* q0, const float* q1, float t, float* out) {
  return exports::Do([&] {
    const TQuat q = Quat(q0[0], q0[1], q0[2], q0[3]).Slerp(Quat(q1[0], q1[1], q1[2], q1[3]), t);
    out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
  });
}

ENGINE_EXPORT int SetEntityMatrix(void* entity, const float* matrix) {
  return exports::Do([&] {
    TMat4::Array a;
    for (int i = 0; i < 16; ++i) a[i] = matrix[i];
    Entity(entity).SetMatrix(TMat4::FromArray(a));
  });
}

ENGINE_EXPORT int GetEntityMatrix(void* entity, float* matrix) {
  return exports::Do([&] {
    const TMat4::Array a = Entity(entity).mat.ToArray();
    for (int i = 0; i < 16; ++i) matrix[i] = a[i];
  });
}

ENGINE_EXPORT int EntityParent(void* entity, void* parent, int keepGlobal) {
  return exports::Do([&] { Entity(entity).SetParent(exports::OptArg<TEntity>(parent, "parent"), keepGlobal); });
}

ENGINE_EXPORT void* GetParent(void* entity) {
  return exports::Guard([&] { return exports::ToHandle(Entity(entity).parent.get()); });
}

ENGINE_EXPORT int CountChildren(void* entity) {
  return exports::Guard([&] { return Entity(entity).CountChildren(); });
}

ENGINE_EXPORT void* GetChild(void* entity, int index) {
  return exports::Guard([&] { return exports::ToHandle(Entity(entity).GetChild(index)); });
}

ENGINE_EXPORT void* FindChild(void* entity, const char* name) {
  return exports::Guard([&] { return exports::ToHandle(Entity(entity).FindChild(exports::Str(name))); });
}

ENGINE_EXPORT float EntityDistance(void* a, void* b) {
  return exports::Guard([&] {
    return PointDistance(exports::Arg<TEntity>(a, "entity a").mat.Translation(),
                         exports::Arg<TEntity>(b, "entity b").mat.Translation());
  });
}

ENGINE_EXPORT int GetEntityAABB(void* entity, float* box) {
  return exports::Do([&] {
    const TAABB& b = Entity(entity).aabb;
    box[0] = b.x0, box[1] = b.y0, box[2] = b.z0, box[3] = b.x1, box[4] = b.y1, box[5] = b.z1;
  });
}

ENGINE_EXPORT int SetEntityUserData(void* entity, void* data) {
  return exports::Do([&] {
    TEntity& e = Entity(entity);
    if (!data) {
      e.userdata.reset();
      return;
    }
    Ref<TEntityData> d = New<TEntityData>();
    d->data = data;
    e.userdata = d;
  });
}

ENGINE_EXPORT void* GetEntityUserData(void* entity) {
  return exports::Guard([&]() -> void* {
    Object* u = Entity(entity).userdata.get();
    return u && u->IsA(TEntityData::StaticClass()) ? static_cast<TEntityData*>(u)->data : nullptr;
  });
}
