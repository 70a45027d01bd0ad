// TModel's class-script hooks. Every instance of a template may have an
// object table (objecttable[model]) whose functions the engine calls as
// methods when things happen to the model. Each hook has a bit in the
// template's `scriptflags`: a hook is tried only while its bit is set, and a
// hook that is missing or fails clears it for every instance of the
// template until the class script is loaded again (TModelRef::ResetLua). A
// model without a script thus costs one failed lookup per hook and
// template, not one per call.
#include <cmath>

#include "engine/model/model.h"
#include "engine/model/model_ref.h"
#include "engine/scene/world.h"
#include "engine/script/model_hook_call.h"

namespace engine {

using script::CallResult;
using script::HookArg;
using script::HookResult;

bool TModel::CallHook(int bit, std::string_view name, std::span<const HookArg> args, HookResult* result) const {
  TModelRef* ref = modelref.get();
  if (!ref || !(ref->scriptflags & bit)) return false;
  Ref<TModelRef> hold(ref);
  const CallResult r = script::CallTableMethod("objecttable", const_cast<TModel*>(this), name, args, result);
  if (r == CallResult::kDone) return true;
  ref->scriptflags &= ~bit;
  return false;
}

// ---- keys ------------------------------------------------------------------------

void TModel::SetKey(const std::string& key, const std::string& value) {
  const std::string k = LowerKey(key);
  if (modelref && (modelref->scriptflags & kHookSetKey)) {
    Ref<TModel> hold(this);
    if (GetKey(k, "") == value) return;
    const HookArg args[] = {HookArg::String(k), HookArg::String(value)};
    HookResult result;
    if (CallHook(kHookSetKey, "SetKey", args, &result)) {
      // The script decides: only a result that reads as a non-zero whole
      // number lets the key be stored.
      if (!result.convertible || std::trunc(result.number) == 0) return;
    }
  }
  TBody::SetKey(k, value);
}

std::string TModel::GetKey(const std::string& key, const std::string& def) const {
  std::string value = TBody::GetKey(key, def);
  if (modelref && (modelref->scriptflags & kHookGetKey)) {
    const HookArg args[] = {HookArg::String(key), HookArg::String(value)};
    HookResult result;
    if (CallHook(kHookGetKey, "GetKey", args, &result)) value = result.text;
  }
  return value;
}

int TModel::LockKeys() {
  CallHook(kHookLockKeys, "LockKeys");
  return 0;
}

int TModel::UnlockKeys() {
  CallHook(kHookUnlockKeys, "UnlockKeys");
  return 0;
}

// ---- targets, messages, matrix, reset --------------------------------------------

void TModel::SetTarget(TEntity* target, int index) {
  Ref<TModel> hold(this);
  Ref<TEntity> keep(target);
  const HookArg args[] = {HookArg::Of(target), HookArg::Number(index)};
  CallHook(kHookSetTarget, "SetTarget", args);
  TBody::SetTarget(target, index);
}

void TModel::SendMessage_(const std::string& message, Object* extra, int delay) {
  Ref<TModel> hold(this);
  Ref<Object> keep(extra);
  TBody::SendMessage_(message, extra, delay);
  if (delay != 0) return;
  const HookArg args[] = {HookArg::String(message), HookArg::Of(extra)};
  CallHook(kHookReceiveMessage, "ReceiveMessage", args);
}

void TModel::DoUpdateMatrixStuff() {
  TBody::DoUpdateMatrixStuff();
  CallHook(kHookUpdateMatrix, "UpdateMatrix");
}

void TModel::Fix() {
  TBody::Fix();
  Ref<TModel> hold(this);
  CallHook(kHookReset, "Reset");
}

// ---- collisions --------------------------------------------------------------------

int TModel::UseCollisionScript() const { return modelref && (modelref->scriptflags & kHookCollision) ? 1 : 0; }

int TModel::RunCollisionScript(TEntity& other, const TVec3& position, const TVec3& normal, const TVec3& force,
                               float speed) {
  Ref<TModel> hold(this);
  Ref<TEntity> keep(&other);
  const HookArg args[] = {HookArg::Of(&other), HookArg::Value(position), HookArg::Value(normal),
                          HookArg::Value(force), HookArg::Number(speed)};
  CallHook(kHookCollision, "Collision", args);
  return 0;
}

// ---- drawing -----------------------------------------------------------------------

int TModel::RenderHook(TEntity& camera) {
  Ref<TModel> hold(this);
  Ref<TEntity> keep(&camera);
  int draw = 1;
  const HookArg args[] = {HookArg::Of(&camera)};
  if (modelref && (modelref->scriptflags & kHookDraw) && world && world->renderticks != renderscriptticks) {
    renderscriptticks = world->renderticks;
    // Once per render tick; its result is not asked for, so it cannot keep
    // the model from being drawn (DrawEach can, per camera).
    CallHook(kHookDraw, "Draw", args);
  }
  if (modelref && (modelref->scriptflags & kHookDrawEach)) {
    HookResult result;
    if (CallHook(kHookDrawEach, "DrawEach", args, &result) && result.type == HookResult::Type::kNumber &&
        result.number == -1)
      draw = 0;
  }
  return draw;
}

// ---- scripts by name -----------------------------------------------------------------

int TModel::InvokeScript(const std::string& name) {
  Ref<TModel> hold(this);
  return script::CallGlobalHook(name, this) == CallResult::kDone ? 1 : 0;
}

}  // namespace engine
