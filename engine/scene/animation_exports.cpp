// Exports of the animation family: posing entity trees at key frames and
// adding sequences from model files.
#include "engine/core/export_frame.h"
#include "engine/scene/entity.h"
#include "engine/scene/export_args.h"

using namespace engine;

namespace {

using exports::Entity;

}  // namespace

// Every export runs its call inside exports::Do or exports::Guard, which produces the int returned
// to the host. Do wraps calls with no result and Guard wraps calls that return one.
ENGINE_EXPORT int Animate(void* entity, float frame, float blend, int sequence, int recursive) {
  return exports::Do([&] { Entity(entity).Animate(frame, blend, sequence, recursive); });
}

ENGINE_EXPORT int LoadAnimation(void* entity, const char* path) {
  // The C string is turned into a std::string before the guarded call, and the lambda captures
  // that copy.
  const std::string file = exports::Str(path);
  return exports::Guard([&] { return Entity(entity).LoadAnimation(file); });
}

ENGINE_EXPORT int CountAnimations(void* entity) {
  return exports::Guard([&] { return Entity(entity).CountAnimations(); });
}

// The sequence number is passed through unchecked; the entity's AnimationLength decides what an
// out-of-range number gives.
ENGINE_EXPORT int AnimationLength(void* entity, int sequence) {
  return exports::Guard([&] { return Entity(entity).AnimationLength(sequence); });
}

ENGINE_EXPORT int ClearAnimation(void* entity) {
  return exports::Do([&] { Entity(entity).ClearAnimation(); });
}
