/*
 * Sorts each surface a drawn entity hands its view into one of two paths: a depth-sort record, or
 * an instance in the surface's batch. A surface is queued only with its batch's first instance, so
 * it appears once per collection. ClearDrawQueues has to run between collections: it empties those
 * batches before the queue loses its surfaces.
 */
#include "engine/render/draw_queues.h"

#include "engine/material/material.h"
#include "engine/material/material_reference.h"
#include "engine/render/batch.h"
#include "engine/scene/entity.h"
#include "engine/scene/entity_commands.h"
#include "engine/scene/render_view.h"
#include "engine/surface/surface.h"

namespace engine {

DrawQueues::DrawQueues() = default;
DrawQueues::~DrawQueues() = default;

// Cross-cast from the view object; it works because DrawQueues is polymorphic (virtual
// destructor), and it yields null when the view's object is not also a DrawQueues.
DrawQueues* DrawQueues::Of(RenderView& view) { return dynamic_cast<DrawQueues*>(&view); }

void DrawQueues::QueueSurface(RenderView& view, TEntity& entity, TSurface& s, const float* skinning) {
  const TMaterialReference* m = s.material ? s.material->reference.get() : nullptr;
  if (!view.IsLight() && m && m->invisible) return;
  // Records are made only outside the sorted pass (zsortpass 0); while that pass runs, the same
  // surfaces fall through to the batches below.
  if (zsortpass == 0 && zsortobjects && m && m->zsort == 1) {
    double d = scene::EntityDistanceSquared(entity, view.ViewEntity());
    // Overlay surfaces get a squared distance 0.01 smaller than their entity's, so they differ
    // from a plain surface at the same spot.
    if (m->overlay) d -= 0.01;
    AddZSortObject(entity, &s, static_cast<float>(d), entity.order);
    return;
  }
  TBatch& batch = BatchOf(s);
  // An instance_count of 0 means nothing else has filled this batch yet in this collection.
  if (batch.instance_count == 0) QueueBatch(s);
  batch.AddInstance(entity.mat.Pointer(), skinning, &entity.color);
}

void DrawQueues::QueueBatch(TSurface& surface) { BatchDrawQueue.emplace_front(&surface); }

void DrawQueues::AddZSortObject(TEntity& entity, TSurface* surface, float distsqrd, int order) {
  if (!zsortobjects) return;
  Ref<TZSortObject> z = New<TZSortObject>();
  z->o = Ref<TEntity>(&entity);
  z->surface = Ref<TSurface>(surface);
  z->distsqrd = distsqrd;
  z->order = order;
  zsortobjects->insert(std::move(z));
}

void DrawQueues::ClearDrawQueues() {
  ClearBatches();
  BatchDrawQueue.clear();
  EmitterDrawQueue.clear();
  CoronaDrawQueue.clear();
  TerrainBatchDrawQueue.clear();
}

void DrawQueues::NewZSortMap() { zsortobjects = std::make_unique<ZSortMap>(); }

void DrawQueues::ClearBatches() {
  // Surfaces without a batch are skipped.
  for (auto& s : BatchDrawQueue)
    if (s->batch) BatchOf(*s).Clear();
}

}  // namespace engine
