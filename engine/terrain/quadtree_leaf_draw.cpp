// Leaf drawing: the instances of each layer into the layer's level batches
// by distance, and the leaf's billboard of each layer that uses billboards
// into the layer's billboard queue. The camera's vegetation pass draws both.
#include <cmath>

#include "engine/render/batch.h"
#include "engine/scene/render_view.h"
#include "engine/terrain/quadtree.h"
#include "engine/terrain/quadtree_leaf.h"

namespace engine {

namespace {

// Computed in double and rounded to float at the end, e.g. (3, 4, 0) from the origin gives 5.
float Distance(const TVec3& a, const TVec3& b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// The surfaces of the layer's last level.
const std::vector<Ref<TSurface>>& LastLevel(const TVegetationLayer& l) {
  // The empty fallback is a function-local static, so the returned reference stays valid; a layer
  // with no vegetation objects yields no surfaces.
  static const std::vector<Ref<TSurface>> none;
  return l.vegetationobject.empty() ? none : l.vegetationobject.back()->surface;
}

// Makes sure the layer has its two atlas textures; false when it has none.
bool HasBillboardTextures(TVegetationLayer& l) {
  // Cached textures are reused; a lookup is stored only when both colour and normals were found,
  // so a failed lookup is tried again on the next draw.
  if (l.billboardtexture[0] && l.billboardtexture[1]) return true;
  vegetation::BillboardTextures t = vegetation::FindBillboardTextures(l.path, LastLevel(l));
  if (!t.colour || !t.normals) return false;
  l.billboardtexture = {t.colour, t.normals};
  return true;
}

}  // namespace

void TQuadTreeLeaf::Draw(RenderView& camera, int cullcheck) {
  if (!tree) return;
  const TVec3 p = ViewPosition(camera);
  // When the frustum holds the whole leaf box, no instance can be culled, so the per-instance
  // culling is skipped.
  if (cullcheck && FrustumContains(camera, aabb)) cullcheck = 0;
  const bool light = camera.IsLight() != 0;
  const int mode = vegetation::ShadowMode();
  for (int layer = 0; layer < kLayers; ++layer) {
    const int n = Count(layer);
    if (n == 0) continue;
    TVegetationLayer& l = *tree->Layer(layer);
    if (l.lodcount <= 0) continue;
    if (light && !l.CastsShadows(mode)) continue;
    const float modelRange = l.ModelRange();

    // Billboards go only to non-light views; the surface is built on the first draw after being
    // dropped, and its box centre is cached for the distance test.
    if (!light && l.usebillboards && HasBillboardTextures(l)) {
      if (!billboardsurface[At(layer)]) {
        BuildBillboard(layer);
        if (const Ref<TBillboard>& b = billboardsurface[At(layer)]) {
          b->UpdateAABB();
          billboardcenter[At(layer)] = b->aabb.Center();
        }
      }
      if (const Ref<TBillboard>& b = billboardsurface[At(layer)]) {
        const float d = Distance(p, billboardcenter[At(layer)]);
        const float r = b->aabb.radius;
        // Queued when the sphere reaches past model range and its near side is within view range,
        // e.g. modelRange 50, viewrange 200, d 60, r 20 gives 80 ≥ 50 and 40 < 200.
        if (d + r >= modelRange && d - r < l.viewrange) {
          if (b->vertexarray && !b->vertexarray->Locked()) b->Lock();
          b->distancetocamera = d;
          // The queue is reused across frames: slots below the count are overwritten, and the
          // vector grows only past its size.
          const std::size_t at = At(l.billboarddrawqueuecount);
          if (at < l.billboarddrawqueue.size()) l.billboarddrawqueue[at] = b;
          else l.billboarddrawqueue.push_back(b);
          ++l.billboarddrawqueuecount;
        }
      }
    }

    // A light drawing a billboard layer draws models only out to model range; every other case
    // reaches out to view range.
    const float reach = light && l.usebillboards ? modelRange : l.viewrange;
    const float* matrices = instancematrix[At(layer)].data();
    for (int i = 0; i < n; ++i) {
      const TVec3 centre = InstanceCenter(layer, i);
      const float d = Distance(centre, p);
      // Written negated so that a NaN distance is skipped as well.
      if (!(d <= reach)) continue;
      if (l.usebillboards && !(d <= modelRange)) continue;
      if (cullcheck && camera.CullsPoint(centre, InstanceRadius(layer, i))) continue;
      // The level batch is picked by LevelAt(d) and created on first use; instance i's 16 floats
      // start at i * 16.
      Ref<TBatch>& batch = l.batch[At(l.LevelAt(d))];
      if (!batch) batch = New<TBatch>();
      batch->AddInstance(matrices + At(i) * 16, nullptr, nullptr);
    }
  }
}

void TQuadTreeLeaf::BuildBillboard(int layer) {
  if (!vegetation::ValidLayer(layer) || !tree) return;
  TVegetationLayer& l = *tree->Layer(layer);
  // Dropped first, so a layer without billboards, or a model of no extent, ends with no surface.
  billboardsurface[At(layer)].reset();
  if (!l.usebillboards) return;
  TAABB box = vegetation::SurfacesBox(LastLevel(l));
  const float s = vegetation::ModelSize(box);
  // A model of no extent (or none at all) has nothing to show far away.
  if (!(s > 0) || !std::isfinite(s)) return;
  Ref<TBillboard> b = New<TBillboard>();
  b->Mode = TBillboard::kQuads;
  // Each instance becomes one quad of four vertices; corner c pairs kCorner[c] with offset[c],
  // e.g. (1, 1) with (s, -s), s being the last level's model size.
  static constexpr float kCorner[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
  const float offset[4][2] = {{s, -s}, {-s, -s}, {-s, s}, {s, s}};
  for (int i = 0; i < Count(layer); ++i) {
    const TMat4 m = InstanceMatrix(layer, i);
    const TVec3 centre = InstanceCenter(layer, i);
    const TVec3 axisI = m.I(), axisJ = m.J(), axisK = m.K();
    for (int c = 0; c < 4; ++c) {
      // Each vertex carries the instance centre and row i, with rows j and k as its tangent and
      // binormal.
      const int v = b->AddVertex(&centre.x, &axisI.x, kCorner[c], offset[c]);
      b->SetVertexTangent(v, axisJ);
      b->SetVertexBinormal(v, axisK);
    }
  }
  b->Lock();
  b->UpdateAABB();
  billboardsurface[At(layer)] = b;
}

}  // namespace engine
