// The platform's buffer-flip hook: functions run, by priority, on every flip.
#pragma once

namespace engine::platform {

using FlipHook = void (*)(void* context);
// Lower priorities run first; equal priorities in the order added.
void AddFlipHook(int priority, FlipHook hook, void* context);
void RunFlipHooks();

}  // namespace engine::platform
