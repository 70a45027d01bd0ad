#include "engine/render/draw_queues.h"

#include "engine/surface/surface.h"
#include "engine/render/batch.h"
#include "engine/scene/entity.h"
#include "engine/scene/render_view.h"

namespace engine {

DrawQueues* DrawQueues::Of(RenderView& view) { return dynamic_cast<DrawQueues*>(&view); }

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

void DrawQueues::ClearDrawQueues() { BatchDrawQueue.clear(); }

void DrawQueues::NewZSortMap() { zsortobjects = std::make_unique<ZSortMap>(); }

void DrawQueues::ClearBatches() {
  for (auto& s : BatchDrawQueue)
    if (s->batch) s->batch->Clear();
}

}  // namespace engine
