// The camera's vegetation pass for one terrain: the quadtree collects what
// the camera sees into the layers' level batches and billboard queues, then
// the batches are drawn over their level surfaces (a shadow pass for a
// light) and cleared, and for a view camera the queued billboards are drawn
// with the billboard program and the layer's atlas textures. Installed as
// the renderer's vegetation hook; also called directly by tests.
#pragma once

namespace engine {

class TCamera;
class TEntity;

namespace vegetation {

// Nothing for an entity that is not a terrain or has no vegetation. Leaves
// no shader current.
void DrawVegetation(TEntity& terrain, TCamera& camera);

}  // namespace vegetation

}  // namespace engine
