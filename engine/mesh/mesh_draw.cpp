// TMesh::Draw: how a mesh hands its surfaces to a view. Every surface adds
// one instance (the mesh's global matrix, skinning matrices and colour) to
// its batch, which is queued on the view the first time it gets one in the
// frame; surfaces of depth-sorted materials become depth-sort records
// instead. Copies that share surfaces thus draw together.
#include "engine/material/material.h"
#include "engine/mesh/mesh.h"
#include "engine/surface/surface.h"
#include "engine/render/batch.h"
#include "engine/render/draw_queues.h"
#include "engine/scene/entity_commands.h"
#include "engine/scene/render_view.h"

namespace engine {

namespace {

const TMaterialReference* MaterialData(const TSurface& s) {
  return s.material ? s.material->reference.get() : nullptr;
}

}  // namespace

void TMesh::Draw(RenderView& camera, int drawChildren) {
  Ref<TEntity> hold(this);
  const int light = camera.IsLight();
  const bool queue = !(light == 1 && castshadows == 0);
  if (queue && !kids->IsEmpty() && scene::EntityCulled(*this, camera)) {
    TEntity::Draw(camera, drawChildren);
    return;
  }
  if (queue && !camera.CullsPoint(TVec3{aabb.cx, aabb.cy, aabb.cz}, aabb.radius)) {
    DrawQueues* queues = DrawQueues::Of(camera);
    if (queues) {
      const float* skinning = animMatrix.empty() ? nullptr : animMatrix.data();
      for (const Ref<TSurface>& s : surfaces_) {
        const TMaterialReference* m = MaterialData(*s);
        if (!light && m && m->invisible) continue;
        if (queues->zsortpass == 0 && queues->zsortobjects && m && m->zsort == 1) {
          double d = scene::EntityDistanceSquared(*this, camera.ViewEntity());
          if (m->overlay) d -= 0.01;
          queues->AddZSortObject(*this, s.get(), static_cast<float>(d), order);
          continue;
        }
        TBatch& batch = *s->batch;
        if (batch.instance_count == 0) queues->QueueBatch(*s);
        batch.AddInstance(mat.Pointer(), skinning, &color);
      }
    }
  }
  TEntity::Draw(camera, drawChildren);
}

}  // namespace engine
