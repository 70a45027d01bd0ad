// DrawQueues: what one camera (or a light's shadow view) collects while its
// visible entities draw themselves: the surfaces whose batches received
// their first instance for this view, and the depth-sorted records. The
// camera carries it beside its RenderView; the surfaces a drawn entity hands
// its view (RenderView::QueueSurface) land here.
#pragma once

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "engine/render/zsort_object.h"

namespace engine {

class RenderView;
class TEntity;
class TSurface;

class DrawQueues {
 public:
  // Out of line: the queues hold surfaces, which this header only names.
  DrawQueues();
  virtual ~DrawQueues();

  // Surfaces whose batches hold instances for this view, the latest first.
  std::deque<Ref<TSurface>> BatchDrawQueue;
  // Emitters and coronas to draw, in the order they were queued.
  std::vector<Ref<TEntity>> EmitterDrawQueue;
  std::vector<Ref<TEntity>> CoronaDrawQueue;
  // Per terrain, the sector batch its visibility pass collected (the
  // terrain's own object, drawn through render::Hooks().terrain).
  std::vector<std::pair<Ref<TEntity>, Ref<Object>>> TerrainBatchDrawQueue;
  // The depth-sorted records; none while the view collects none.
  std::unique_ptr<ZSortMap> zsortobjects;
  // 1 while the view draws its depth-sorted records.
  int zsortpass = 0;

  // The queues of a view, or null for a view that keeps none.
  static DrawQueues* Of(RenderView& view);

  // One surface of a drawn entity: skipped when its material is invisible
  // (outside shadow views); a depth-sort record while the view collects
  // them and the material is depth-sorted; else one instance (the entity's
  // matrix, skinning matrices and colour) in the surface's batch, which is
  // queued with its first instance.
  void QueueSurface(RenderView& view, TEntity& entity, TSurface& surface, const float* skinning);
  // Puts a surface at the front of the batch queue.
  void QueueBatch(TSurface& surface);
  // A new record in the depth-sort map (nothing without a map).
  void AddZSortObject(TEntity& entity, TSurface* surface, float distsqrd, int order);
  // Clears the batch of every queued surface (instances left by a draw that
  // never reached its drawing stage would otherwise keep the surface out of
  // the next queue), then empties the batch, emitter, terrain and corona
  // queues.
  virtual void ClearDrawQueues();
  // A new empty depth-sort map (the view collects records from now on).
  void NewZSortMap();
  // Clears the batch of every queued surface.
  void ClearBatches();

  // The RenderView answers of a camera that keeps these queues.
  int DepthSortPass() const { return zsortpass; }
  bool CollectsDepthSorted() const { return zsortobjects != nullptr; }
};

}  // namespace engine
