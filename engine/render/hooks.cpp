/*
 * Holds the one process-wide RenderHooks table, made on first use and never freed.
 */
#include "engine/render/hooks.h"

namespace engine::render {

RenderHooks& Hooks() {
  static auto* hooks = new RenderHooks;
  return *hooks;
}

}  // namespace engine::render
