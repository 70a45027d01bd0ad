#include "engine/terrain/vegetation_draw.h"

#include <GL/glew.h>

#include <exception>

#include "engine/core/log.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/render/batch.h"
#include "engine/render/camera.h"
#include "engine/render/surface_draw.h"
#include "engine/terrain/terrain.h"

namespace engine::vegetation {

namespace {

// The billboard program, loaded at first use (a failed load is not tried
// again: the billboards are then left out).
TShader* BillboardShader() {
  static Ref<TShader>* shader = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    try {
      shader = new Ref<TShader>(
          LoadShader("abstract::billboard.vert", "abstract::mesh_diffuse_bumpmap_specular.frag", "", 120));
    } catch (const std::exception& e) {
      log::Warning(std::string("Billboard shader not loaded: ") + e.what());
    }
  }
  return shader ? shader->get() : nullptr;
}

// The layer's view range and the top of its box reach every program as the
// vegetation uniforms.
void Publish(const TVegetationLayer& l) {
  ShaderEnv().vegetationViewDistance = l.viewrange;
  ShaderEnv().vegetationHeight = l.aabb.y1;
}

// Level j's batch over the level's surfaces, then cleared.
void DrawLevel(TVegetationLayer& l, int j, int shadow) {
  const Ref<TBatch>& batch = l.batch[static_cast<std::size_t>(j)];
  if (!batch || static_cast<std::size_t>(j) >= l.vegetationobject.size()) return;
  if (batch->instance_count > 0) {
    Publish(l);
    for (const Ref<TSurface>& s : l.vegetationobject[static_cast<std::size_t>(j)]->surface)
      if (s) batch->Draw(*s, shadow);
  }
  batch->Clear();
}

void DrawBillboards(TVegetationLayer& l) {
  if (l.billboarddrawqueuecount <= 0) return;
  TShader* shader = BillboardShader();
  if (shader && l.billboardtexture[0] && l.billboardtexture[1]) {
    SetShader(shader);
    const float range[2] = {l.ModelRange(), l.viewrange};
    shader->SetVec2("billboardviewrange", range, 1);
    l.billboardtexture[0]->Bind(0);
    l.billboardtexture[1]->Bind(1);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    for (int i = 0; i < l.billboarddrawqueuecount; ++i)
      if (const Ref<TBillboard>& b = l.billboarddrawqueue[static_cast<std::size_t>(i)]) render::DrawSurface(*b);
    glDisable(GL_ALPHA_TEST);
    SetShader(nullptr);
  }
  // The queue keeps its slots for the next frame, not its billboards.
  for (int i = 0; i < l.billboarddrawqueuecount; ++i) l.billboarddrawqueue[static_cast<std::size_t>(i)].reset();
  l.billboarddrawqueuecount = 0;
}

}  // namespace

void DrawVegetation(TEntity& entity, TCamera& camera) {
  auto* terrain = dynamic_cast<TTerrain*>(&entity);
  if (!terrain || !terrain->quadtree || !terrain->quadtree->root) return;
  Ref<TQuadTree> tree = terrain->quadtree;
  SetShader(nullptr);
  tree->Draw(camera);
  for (const Ref<TVegetationLayer>& layer : tree->layer) {
    TVegetationLayer& l = *layer;
    if (l.lodcount <= 0) continue;
    if (camera.islight) {
      if (l.castshadows == 0) continue;
      for (int j = 0; j < l.lodcount; ++j) DrawLevel(l, j, 1);
    } else {
      if (tree->root->instancecount[static_cast<std::size_t>(l.index)] > 0)
        for (int j = 0; j < l.lodcount; ++j) DrawLevel(l, j, 0);
      DrawBillboards(l);
    }
  }
  SetShader(nullptr);
}

}  // namespace engine::vegetation
