/*
 * Each function casts the untyped host callback to the signature its event needs and calls it with
 * engine pointers. The entity, and any second entity or extra object, is kept referenced and
 * reclamation is held off until the call returns.
 */
#include "engine/scene/host_callbacks.h"

#include <vector>

#include "engine/scene/entity.h"

namespace engine::host {

void Call(Callback fn, TEntity& entity) {
  if (!fn) return;
  // The reference is taken before the collector hold, so the entity stays alive even if the host
  // drops its last handle during the call.
  Ref<TEntity> hold(&entity);
  CollectorHold noReclaim;
  reinterpret_cast<void (*)(void*)>(fn)(&entity);
}

void CallCollision(Callback fn, TEntity& entity, TEntity* other, const float* position, const float* normal,
                   const float* force, float speed) {
  if (!fn) return;
  // other may be null; it reaches the host unchanged.
  Ref<TEntity> hold(&entity), holdOther(other);
  CollectorHold noReclaim;
  using Fn = void (*)(void*, void*, const float*, const float*, const float*, float);
  reinterpret_cast<Fn>(fn)(&entity, other, position, normal, force, speed);
}

void CallMessage(Callback fn, TEntity& entity, const std::string& text, Object* extra) {
  if (!fn) return;
  Ref<TEntity> hold(&entity);
  Ref<Object> holdExtra(extra);
  // The host gets its own copy; whatever it does to it is gone afterwards.
  std::vector<char> copy(text.begin(), text.end());
  // The terminator makes the copy a C string, so an empty text reaches the host as a one-byte
  // buffer.
  copy.push_back('\0');
  CollectorHold noReclaim;
  reinterpret_cast<void (*)(void*, char*, void*)>(fn)(&entity, copy.data(), extra);
}

void CallDraw(Callback fn, TEntity& entity, TEntity& camera) {
  if (!fn) return;
  Ref<TEntity> hold(&entity), holdCamera(&camera);
  CollectorHold noReclaim;
  reinterpret_cast<void (*)(void*, void*)>(fn)(&entity, &camera);
}

}  // namespace engine::host
