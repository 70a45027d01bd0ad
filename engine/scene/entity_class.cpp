// TEntity's class descriptor: the fields and operations scripts see.
#include "engine/audio/sound.h"
#include "engine/audio/source.h"
#include "engine/scene/entity.h"
#include "engine/scene/group.h"
#include "engine/scene/octree_node.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

// Registers TEntity with the scripting layer so scripts can read its data and call its operations.
// DescribeFields exposes data members by name, and DescribeMethods binds each script name to a
// lambda that unpacks the MethodCall's arguments by position and forwards them to the entity.
// StaticClass passes both to DescribeClass with Object as the base. The small helpers turn the
// untyped self pointer and the numeric, object and vector arguments into the types the entity's
// methods take. A script therefore passes arguments in the same order as the C++ parameters.
TEntity* Self(void* self) { return ClassBuilder<TEntity>::Self(self); }
float F(MethodCall& c, int i) { return static_cast<float>(c.NumberArg(i)); }
int I(MethodCall& c, int i) { return static_cast<int>(c.NumberArg(i)); }

// An entity argument that may be nil.
TEntity* OptEntity(MethodCall& c, int i) {
  // A nil argument returns null before ObjectArgOf is reached, so ObjectArgOf is only asked for an
  // object that is present.
  Object* o = c.ObjectArg(i);
  if (!o) return nullptr;
  return &c.ObjectArgOf<TEntity>(i);
}

// Gives null when the call has fewer than i + 1 arguments; otherwise it returns whatever ValueArg
// yields for the TVec3 class.
const TVec3* VecArg(MethodCall& c, int i) {
  return c.ArgCount() > i ? static_cast<const TVec3*>(c.ValueArg(i, TVec3::StaticClass())) : nullptr;
}

// Each field is registered through a member pointer under the name scripts use, so renaming a
// string here changes the script-visible name but not the C++ member.
void DescribeFields(ClassBuilder<TEntity>& b) {
  b.Field<&TEntity::collisiontype>("collisiontype");
  b.Field<&TEntity::usegravity>("usegravity");
  b.Field<&TEntity::mass>("mass");
  b.Field<&TEntity::world>("world");
  b.Field<&TEntity::position>("position");
  b.Field<&TEntity::rotation>("rotation");
  b.Field<&TEntity::scale>("scale");
  b.Field<&TEntity::mat>("mat");
  b.Field<&TEntity::kids>("kids");
  b.Field<&TEntity::parent>("parent");
  b.Field<&TEntity::order>("order");
  b.Field<&TEntity::localaabb>("localaabb");
  b.Field<&TEntity::aabb>("aabb");
  b.Field<&TEntity::recursiveaabb>("recursiveaabb");
  b.Field<&TEntity::recursiveaabbinvalidated>("recursiveaabbinvalidated");
  b.Field<&TEntity::color>("color");
  b.Field<&TEntity::material>("material");
  b.Field<&TEntity::viewdistance>("viewdistance");
  b.Field<&TEntity::castshadows>("castshadows");
  b.Field<&TEntity::countrenderableentities>("countrenderableentities");
  b.Field<&TEntity::ispickable>("ispickable");
  b.Field<&TEntity::groupindex>("groupindex");
  b.Field<&TEntity::userdata>("userdata");
  b.Field<&TEntity::octreenode>("octreenode");
  b.Field<&TEntity::bonecount>("bonecount");
  b.Field<&TEntity::networkprevposition>("networkprevposition");
  b.Field<&TEntity::networknextposition>("networknextposition");
  b.Field<&TEntity::networkprevquat>("networkprevquat");
  b.Field<&TEntity::networknextquat>("networknextquat");
  b.Field<&TEntity::networkprevtime>("networkprevtime");
  b.Field<&TEntity::networknexttime>("networknexttime");
  b.Field<&TEntity::networkmatrixreset>("networkmatrixreset");
  b.Field<&TEntity::networked>("networked");
  b.Field<&TEntity::syncpriority>("syncpriority");
  b.Field<&TEntity::sleepframesent>("sleepframesent");
  b.Field<&TEntity::client>("client");
  b.Field<&TEntity::owner>("owner");
  b.Field<&TEntity::localnetworkid>("localnetworkid");
  b.Field<&TEntity::remotenetworkid>("remotenetworkid");
  b.Field<&TEntity::terminal>("terminal");
}

// Methods that produce a result hand it back through ReturnNumber, ReturnObject, ReturnString or
// ReturnValueOf. The others return nothing to the script.
void DescribeMethods(ClassBuilder<TEntity>& b) {
  b.Method("InvalidateRecursiveAABB", [](void* s, MethodCall&) { Self(s)->InvalidateRecursiveAABB(); });
  b.Method("RemoveFromOctree", [](void* s, MethodCall&) { Self(s)->RemoveFromOctree(); });
  b.Method("UpdateOctreeNode", [](void* s, MethodCall&) { Self(s)->UpdateOctreeNode(); });
  // The single numeric argument is truncated to int and passed on unchanged. The same pattern is
  // used by GetRotation and GetScale.
  b.Method("GetPosition", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->GetPosition(I(c, 0))); });
  b.Method("GetRotation", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->GetRotation(I(c, 0))); });
  b.Method("GetScale", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->GetScale(I(c, 0))); });
  b.Method("Free", [](void* s, MethodCall&) { Self(s)->Free(); });
  b.Method("RemoveFromGroup", [](void* s, MethodCall&) { Self(s)->RemoveFromGroup(); });
  b.Method("UpdateLocalAABB", [](void* s, MethodCall&) { Self(s)->UpdateLocalAABB(); });
  b.Method("GetClass", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->GetClass()); });
  b.Method("SetPositionf", [](void* s, MethodCall& c) { Self(s)->SetPositionf(F(c, 0), F(c, 1), F(c, 2), I(c, 3)); });
  b.Method("SetPosition", [](void* s, MethodCall& c) { Self(s)->SetPosition(c.ValueArgOf<TVec3>(0), I(c, 1)); });
  b.Method("SetRotationf", [](void* s, MethodCall& c) { Self(s)->SetRotationf(F(c, 0), F(c, 1), F(c, 2), I(c, 3)); });
  b.Method("SetRotation", [](void* s, MethodCall& c) { Self(s)->SetRotation(c.ValueArgOf<TVec3>(0), I(c, 1)); });
  b.Method("SetScalef", [](void* s, MethodCall& c) { Self(s)->SetScalef(F(c, 0), F(c, 1), F(c, 2)); });
  b.Method("SetScale", [](void* s, MethodCall& c) { Self(s)->SetScale(c.ValueArgOf<TVec3>(0)); });
  b.Method("Movef", [](void* s, MethodCall& c) { Self(s)->Movef(F(c, 0), F(c, 1), F(c, 2), I(c, 3)); });
  b.Method("Move", [](void* s, MethodCall& c) { Self(s)->Move(c.ValueArgOf<TVec3>(0), I(c, 1)); });
  b.Method("Turnf", [](void* s, MethodCall& c) { Self(s)->Turnf(F(c, 0), F(c, 1), F(c, 2), I(c, 3)); });
  b.Method("Turn", [](void* s, MethodCall& c) { Self(s)->Turn(c.ValueArgOf<TVec3>(0), I(c, 1)); });
  // Two operations share the script name: a vector or three numbers.
  b.Method("Translate", [](void* s, MethodCall& c) {
    // When argument 0 is a vector, the flag is read from index 1, as in Translate(v, 1). Otherwise
    // the three numbers come first and the flag sits at index 3, as in Translate(1, 2, 3, 1).
    if (const TVec3* v = VecArg(c, 0))
      Self(s)->Translate(*v, I(c, 1));
    else
      Self(s)->Translatef(F(c, 0), F(c, 1), F(c, 2), I(c, 3));
  });
  b.Method("Point", [](void* s, MethodCall& c) {
    // The target is taken through ObjectArgOf, not OptEntity, so unlike SetParent and SetTarget
    // this call has no nil path here.
    Self(s)->Point(c.ObjectArgOf<TEntity>(0), I(c, 1), F(c, 2), F(c, 3));
  });
  b.Method("AlignToVector", [](void* s, MethodCall& c) {
    Self(s)->AlignToVector(c.ValueArgOf<TVec3>(0), I(c, 1), F(c, 2), F(c, 3));
  });
  b.Method("AlignToVectorf", [](void* s, MethodCall& c) {
    Self(s)->AlignToVectorf(F(c, 0), F(c, 1), F(c, 2), I(c, 3), F(c, 4), F(c, 5));
  });
  b.Method("CopyOrientation", [](void* s, MethodCall& c) { Self(s)->CopyOrientation(c.ObjectArgOf<TEntity>(0)); });
  b.Method("Hide", [](void* s, MethodCall&) { Self(s)->Hide(); });
  b.Method("Show", [](void* s, MethodCall&) { Self(s)->Show(); });
  b.Method("Hidden", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Hidden()); });
  b.Method("SetMatrix", [](void* s, MethodCall& c) { Self(s)->SetMatrix(c.ValueArgOf<TMat4>(0)); });
  b.Method("UpdateAABB", [](void* s, MethodCall&) { Self(s)->UpdateAABB(); });
  b.Method("UpdateRecursiveAABB", [](void* s, MethodCall& c) { Self(s)->UpdateRecursiveAABB(I(c, 0)); });
  b.Method("SetKey", [](void* s, MethodCall& c) { Self(s)->SetKey(c.StringArg(0), c.StringArg(1)); });
  b.Method("GetKey", [](void* s, MethodCall& c) { c.ReturnString(Self(s)->GetKey(c.StringArg(0), c.StringArg(1))); });
  // OptEntity lets a script pass nil, which reaches SetParent as a null parent.
  b.Method("SetParent", [](void* s, MethodCall& c) { Self(s)->SetParent(OptEntity(c, 0), I(c, 1)); });
  b.Method("FindChild", [](void* s, MethodCall& c) { c.ReturnObject(Self(s)->FindChild(c.StringArg(0))); });
  b.Method("CountChildren", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->CountChildren()); });
  b.Method("GetChild", [](void* s, MethodCall& c) { c.ReturnObject(Self(s)->GetChild(I(c, 0))); });
  // Copy returns a Ref, and the raw pointer from get() is used within the same full expression.
  // The temporary Ref therefore still holds the copy while ReturnObject runs.
  b.Method("Copy", [](void* s, MethodCall& c) { c.ReturnObject(Self(s)->Copy(I(c, 0)).get()); });
  b.Method("SetTarget", [](void* s, MethodCall& c) { Self(s)->SetTarget(OptEntity(c, 0), I(c, 1)); });
  b.Method("GetTarget", [](void* s, MethodCall& c) { c.ReturnObject(Self(s)->GetTarget(I(c, 0))); });
  b.Method("SetObject", [](void* s, MethodCall& c) { Self(s)->SetObject(c.StringArg(0), c.ObjectArg(1)); });
  b.Method("GetObject", [](void* s, MethodCall& c) {
    c.ReturnObject(Self(s)->GetObject(c.StringArg(0), c.ObjectArg(1)));
  });
  // Arguments go in as a string, an object that may be nil, and an int, in that order.
  b.Method("SendMessage", [](void* s, MethodCall& c) { Self(s)->SendMessage_(c.StringArg(0), c.ObjectArg(1), I(c, 2)); });
  // The script form takes one TVec4 and goes through _SetColor. SetColorf below passes four
  // numbers and the recursive flag at index 4.
  b.Method("SetColor", [](void* s, MethodCall& c) { Self(s)->_SetColor(c.ValueArgOf<TVec4>(0), I(c, 1)); });
  b.Method("SetColorf", [](void* s, MethodCall& c) {
    Self(s)->SetColorf(F(c, 0), F(c, 1), F(c, 2), F(c, 3), I(c, 4));
  });
  b.Method("Paint", [](void* s, MethodCall& c) { Self(s)->Paint(c.ObjectArg(0), I(c, 1)); });
  b.Method("SetOrder", [](void* s, MethodCall& c) { Self(s)->SetOrder(I(c, 0), I(c, 1)); });
  b.Method("SetShadowMode", [](void* s, MethodCall& c) { Self(s)->SetShadowMode(I(c, 0), I(c, 1)); });
  b.Method("GetShadowMode", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->GetShadowMode()); });
  b.Method("SetShadowRange", [](void* s, MethodCall& c) { Self(s)->SetShadowRange(F(c, 0), I(c, 1)); });
  b.Method("SetCollisionType", [](void* s, MethodCall& c) { Self(s)->SetCollisionType(I(c, 0), I(c, 1)); });
  b.Method("SetViewDistance", [](void* s, MethodCall& c) { Self(s)->SetViewDistance(I(c, 0), I(c, 1)); });
  b.Method("EmitSound", [](void* s, MethodCall& c) {
    // ObjectArgOf yields a reference, so EmitSound always receives the address of a sound from
    // this path. The returned source is also kept in the entity's sources list until Updatesources
    // drops it once it has stopped.
    c.ReturnObject(Self(s)->EmitSound(&c.ObjectArgOf<TSound>(0), F(c, 1), F(c, 2), I(c, 3)).get());
  });
  // Removes stopped sources. Once none remain, it releases the list and unlinks the entity from
  // the world's emit-sound list.
  b.Method("Updatesources", [](void* s, MethodCall&) { Self(s)->Updatesources(); });
  b.Method("Stopsources", [](void* s, MethodCall&) { Self(s)->Stopsources(); });
  b.Method("ClearAnimation", [](void* s, MethodCall&) { Self(s)->ClearAnimation(); });
  b.Method("CountAnimations", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->CountAnimations()); });
  // Animate always calls SetFrame with update set to 1. The frame wraps over the key count: with 5
  // keys the span is 4, so frame 6.5 becomes 2.5, which blends keys 2 and 3 at t = 0.5.
  b.Method("Animate", [](void* s, MethodCall& c) { Self(s)->Animate(F(c, 0), F(c, 1), I(c, 2), I(c, 3)); });
  // Returns -1 when the file does not load. Otherwise it returns the number of the last sequence
  // copied in: loading one sequence onto a model that has one gives 1.
  b.Method("LoadAnimation", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->LoadAnimation(c.StringArg(0))); });
}

}  // namespace

// Fields are described before methods, both through the same builder, with Object named as the
// base class.
const ClassInfo& TEntity::StaticClass() {
  return DescribeClass<TEntity, Object>("TEntity", [](ClassBuilder<TEntity>& b) {
    DescribeFields(b);
    DescribeMethods(b);
  });
}

}  // namespace engine
