// The entity commands that do more than forward to one entity operation:
// distances, copying keys, the combined cull test, the collision type as an
// integer, the existence test, and the debug box drawing of the renderer.
// The exports and the script functions reach the rest of the entity's
// commands straight through its operations.
#pragma once

#include "engine/core/aabb.h"

namespace engine {

class TEntity;
class RenderView;

namespace scene {

// Distance and squared distance between the two global positions.
//@lua global float EntityDistance(TEntity& a, TEntity& b)
float EntityDistance(const TEntity& a, const TEntity& b);
float EntityDistanceSquared(const TEntity& a, const TEntity& b);
// The destination takes a copy of the source's keys but keeps its own
// "class" key (or none). Object keys are not copied.
//@lua global void CopyEntityKeys(TEntity& source, TEntity& destination)
void CopyEntityKeys(TEntity& source, TEntity& destination);
// The cull test, and when that does not cull, the occlusion test.
int EntityCulled(TEntity& e, RenderView& camera);
// The collision type truncated toward zero.
//@lua global int GetEntityType(TEntity& entity)
int GetEntityType(const TEntity& e);
// 0 for none or a freed entity, else 1.
//@lua global int EntityExists(Object* entity)
//@+ = entity && entity->IsA(TEntity::StaticClass()) ? EntityExists(static_cast<TEntity*>(entity)) : 0
int EntityExists(const TEntity* e);
// Refreshes the global box (flag 1) or the local box (flag 0).
void UpdateEntityAABB(TEntity& e, int flag);
// The proxy of an occlusion query for a box: the unit cube of the view
// (RenderView::DrawUnitCube) stretched over it.
void DrawBoxProxy(const TAABB& box);

}  // namespace scene
}  // namespace engine
