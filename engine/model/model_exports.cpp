// Exports of the model family: loading models and their levels of detail.
#include "engine/core/export_frame.h"
#include "engine/model/model_commands.h"

using namespace engine;

namespace {
// Turns an export's handle into the model it names. "model" is the argument name given to the
// argument check.
TModel& Model(void* handle) { return exports::Arg<TModel>(handle, "model"); }
}  // namespace

// The exported LoadModel never passes a matrix, so a model loaded through it keeps the transform
// that the parent attachment gives it.
ENGINE_EXPORT void* LoadModel(const char* path, void* parent) {
  return exports::Guard([&] {
    const std::string p = exports::Str(path);
    return exports::ToHandle(engine::LoadModel(p, exports::OptArg<TEntity>(parent, "parent"), nullptr).get());
  });
}
// Always returns 0, since the engine command returns 0 whatever level is given.
ENGINE_EXPORT int SetModelLODDistance(void* model, float distance, int level) {
  return exports::Guard([&] { return engine::SetModelLODDistance(Model(model), distance, level); });
}
ENGINE_EXPORT const char* ModelName(void* model) {
  return exports::Guard([&] { return exports::ReturnString(engine::ModelName(Model(model))); });
}
ENGINE_EXPORT int CountModelLODEntities(void* model) {
  return exports::Guard([&] { return engine::CountModelLODEntities(Model(model)); });
}
ENGINE_EXPORT void* GetModelLODEntity(void* model, int level) {
  return exports::Guard([&] { return exports::ToHandle(engine::GetModelLODEntity(Model(model), level)); });
}
// engine::ModelDetail returns nothing, so Do is used instead of Guard.
ENGINE_EXPORT int ModelDetail(int detail) {
  return exports::Do([&] { engine::ModelDetail(detail); });
}
ENGINE_EXPORT int GetModelDetail(void) {
  return exports::Guard([&] { return engine::GetModelDetail(); });
}
