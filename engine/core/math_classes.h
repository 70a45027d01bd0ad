// Registration of the math classes with the class registry.
#pragma once

namespace engine {
// Enters TVec2, TVec3, TVec4, TQuat, TLine, TPlane, TMat3, TMat4, TAABB and
// TSolid in the class registry. Part of the core's start-up.
void RegisterMathClasses();
}  // namespace engine
