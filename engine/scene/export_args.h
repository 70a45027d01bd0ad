// The handle arguments that most of the scene's exports take: an entity or a
// body, checked for its class (exports::Arg), the error naming the argument.
#pragma once

#include "engine/core/export_frame.h"
#include "engine/scene/body.h"
#include "engine/scene/entity.h"

namespace engine::exports {

inline TEntity& Entity(void* handle, const char* what = "entity") { return Arg<TEntity>(handle, what); }
inline TBody& Body(void* handle, const char* what = "body") { return Arg<TBody>(handle, what); }

}  // namespace engine::exports
