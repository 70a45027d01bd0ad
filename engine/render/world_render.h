// RenderWorld: one render of a world through its cameras, the start of the
// frame's road. The renderer brings the world's octree up to date, refreshes
// the lights of the meshes that moved and has each camera that draws the
// world draw it (TCamera::Render: the octree walk, each visible entity's
// Draw handing its surfaces to the camera's queues, the queues drawn); the
// light pass (light_pass.h) then lights what the same cameras drew.
#pragma once

#include <functional>

namespace engine {
class TCamera;
class TWorld;
}  // namespace engine

namespace engine::render {

// One render of the world: its statistics reset, the octree updated, the
// render mask `renderelements` set from the mode (0: everything, 0xB313),
// the meshes that moved refreshed (the frame's shadow quality is latched
// first), then, with a graphics context, each drawing camera's Render and
// the 2D state of the current buffer (depth writes and test off, the pixel
// projection, identity model-view); the render times stored. Returns 0.
//@lua extend TWorld int Render(int mode) = RenderWorld(*self, mode)
int RenderWorld(TWorld& world, int mode);

// The render of the current world; a run-time error without one.
//@lua global void RenderWorld(int mode)
void RenderWorld(int mode);

// Visits the cameras that draw the world, in the order of its camera list:
// those that are not a light's, have a projection mode, are shown and valid
// when their turn comes. The world's render draws through each, and the
// light pass lights what each drew.
void ForEachDrawingCamera(TWorld& world, const std::function<void(TCamera& camera)>& visit);

}  // namespace engine::render
