// The class descriptors of TModel and TModelRef and the models' part of the
// world update.
#include "engine/core/class_registry.h"
#include "engine/core/mat4.h"
#include "engine/model/model_commands.h"
#include "engine/scene/hooks.h"

namespace engine {

namespace {

float F(MethodCall& c, int i) { return static_cast<float>(c.NumberArg(i)); }
int I(MethodCall& c, int i) { return static_cast<int>(c.NumberArg(i)); }

// Returns null when the argument at i holds no object, which makes a parent or level argument
// optional for scripts.
template <class T>
T* OptArg(MethodCall& c, int i) {
  return c.ObjectArg(i) ? &c.ObjectArgOf<T>(i) : nullptr;
}

// A matrix is read only when the call has more than i arguments. With fewer it is null, and
// Instance and InstanceTo then leave the model's matrix as it is.
const TMat4* OptMatrix(MethodCall& c, int i) {
  return c.ArgCount() > i ? static_cast<const TMat4*>(c.ValueArg(i, TMat4::StaticClass())) : nullptr;
}

TModel* Model(void* self) { return ClassBuilder<TModel>::Self(self); }
TModelRef* Ref_(void* self) { return ClassBuilder<TModelRef>::Self(self); }

// Exposes the template under the field name "reference". Exposes updateflag, which every level
// choice clears. The model methods a script can call are bound here, each passing the script's
// arguments through unchanged.
void DescribeModel(ClassBuilder<TModel>& b) {
  b.Field<&TModel::modelref>("reference");
  b.Field<&TModel::updateflag>("updateflag");
  b.Method("UpdateHierarchicalAABB", [](void* s, MethodCall& c) { c.ReturnNumber(Model(s)->UpdateHierarchicalAABB()); });
  b.Method("AddToAABBUpdateList", [](void* s, MethodCall& c) { c.ReturnNumber(Model(s)->AddToAABBUpdateList()); });
  b.Method("UseCollisionScript", [](void* s, MethodCall& c) { c.ReturnNumber(Model(s)->UseCollisionScript()); });
  b.Method("RenderHook", [](void* s, MethodCall& c) { c.ReturnNumber(Model(s)->RenderHook(c.ObjectArgOf<TEntity>(0))); });
  b.Method("LockKeys", [](void* s, MethodCall& c) { c.ReturnNumber(Model(s)->LockKeys()); });
  b.Method("UnlockKeys", [](void* s, MethodCall& c) { c.ReturnNumber(Model(s)->UnlockKeys()); });
  // Argument 0 is the other entity, 1 to 3 are the position, normal and force vectors, and 4 is
  // the speed.
  b.Method("RunCollisionScript", [](void* s, MethodCall& c) {
    c.ReturnNumber(Model(s)->RunCollisionScript(c.ObjectArgOf<TEntity>(0), c.ValueArgOf<TVec3>(1),
                                                c.ValueArgOf<TVec3>(2), c.ValueArgOf<TVec3>(3), F(c, 4)));
  });
  b.Method("InvokeScript", [](void* s, MethodCall& c) { c.ReturnNumber(Model(s)->InvokeScript(c.StringArg(0))); });
  b.Method("UpdateLOD", [](void* s, MethodCall& c) { Model(s)->UpdateLOD(c.ObjectArgOf<TEntity>(0)); });
  b.Method("SetLODDistance", [](void* s, MethodCall& c) { Model(s)->SetLODDistance(F(c, 0), I(c, 1)); });
  b.Method("Fix", [](void* s, MethodCall&) { Model(s)->Fix(); });
}

// Binds TModelRef's fields and commands. FileExists and SetEntityModel ignore self because they
// are static, so they can be called on any template.
void DescribeModelRef(ClassBuilder<TModelRef>& b) {
  b.Field<&TModelRef::path>("path");
  b.Field<&TModelRef::instances>("instances");
  b.Method("FileExists", [](void*, MethodCall& c) { c.ReturnNumber(TModelRef::FileExists(c.StringArg(0))); });
  b.Method("ResetLua", [](void* s, MethodCall& c) { c.ReturnNumber(Ref_(s)->ResetLua()); });
  b.Method("FreeClass", [](void* s, MethodCall& c) { c.ReturnNumber(Ref_(s)->FreeClass()); });
  b.Method("Free", [](void* s, MethodCall& c) { c.ReturnNumber(Ref_(s)->Free()); });
  b.Method("SetEntityModel", [](void*, MethodCall& c) {
    TModelRef::SetEntityModel(c.ObjectArgOf<TEntity>(0), OptArg<TModel>(c, 1));
  });
  b.Method("InstanceTo", [](void* s, MethodCall& c) {
    c.ReturnNumber(Ref_(s)->InstanceTo(c.ObjectArgOf<TModel>(0), OptMatrix(c, 1)));
  });
  b.Method("Instance", [](void* s, MethodCall& c) {
    c.ReturnObject(Ref_(s)->Instance(OptArg<TEntity>(c, 0), OptMatrix(c, 1)).get());
  });
  b.Method("AddLODEntity", [](void* s, MethodCall& c) { c.ReturnNumber(Ref_(s)->AddLODEntity(OptArg<TEntity>(c, 0))); });
  b.Method("BuildShape", [](void* s, MethodCall& c) { c.ReturnObject(Ref_(s)->BuildShape().get()); });
}

// The class id is checked before the dynamic_cast, so any entity that is not a model yields null
// without a cast.
const TModel* AsModel(const TEntity& e) { return e.GetClass() == kClassModel ? dynamic_cast<const TModel*>(&e) : nullptr; }

}  // namespace

// The descriptor names TBody as the base, so a model offers the body's members as well as its own.
const ClassInfo& TModel::StaticClass() { return DescribeClass<TModel, TBody>("TModel", DescribeModel); }

const ClassInfo& TModelRef::StaticClass() { return DescribeClass<TModelRef, Object>("TModelRef", DescribeModelRef); }

namespace models {

// Registers both classes, then installs the world update's two collision callbacks. Through them,
// the scene code reaches a model's collision script without depending on TModel.
void InitModels() {
  class_registry::Register(TModelRef::StaticClass());
  class_registry::Register(TModel::StaticClass());

  scene::WorldUpdateHooks& hooks = scene::Hooks().update;
  // Non-models answer 0, so the world runs no collision script for them.
  hooks.usesCollisionScript = [](const TEntity& e) -> int {
    const TModel* m = AsModel(e);
    return m ? m->UseCollisionScript() : 0;
  };
  hooks.runCollisionScript = [](TEntity& e, TEntity& other, const TVec3& position, const TVec3& normal,
                                const TVec3& force, float speed) {
    // AsModel returns a const pointer, and RunCollisionScript is not const, hence the const_cast.
    // Entities that are not models are skipped silently.
    if (const TModel* m = AsModel(e))
      const_cast<TModel*>(m)->RunCollisionScript(other, position, normal, force, speed);
  };
}

}  // namespace models
}  // namespace engine
