// What the world update shares with the physics callbacks it installs
// (world_contacts.cpp).
#pragma once

namespace engine::scene {

// An engine error raised inside a physics callback must not travel through
// the physics library's step: the callback keeps the first one and answers
// "no contact"; the update raises it again once the step has returned.
void KeepPhysicsCallbackError();
void RethrowPhysicsCallbackError();

}  // namespace engine::scene
