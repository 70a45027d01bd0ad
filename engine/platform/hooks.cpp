/*
 * Stores flip hooks in a multimap keyed by priority that is never destroyed; RunFlipHooks calls
 * each hook with its context in ascending priority, with ties in insertion order.
 */
#include "engine/platform/hooks.h"

#include <map>
#include <utility>

namespace engine::platform {
namespace {
std::multimap<int, std::pair<FlipHook, void*>>& Hooks() {
  static auto* m = new std::multimap<int, std::pair<FlipHook, void*>>;
  return *m;
}
}  // namespace

void AddFlipHook(int priority, FlipHook hook, void* context) { Hooks().emplace(priority, std::make_pair(hook, context)); }

void RunFlipHooks() {
  for (auto& [priority, hook] : Hooks()) hook.first(hook.second);
}

}  // namespace engine::platform
