/*
 * Sets up the render subsystem a single time: it registers the light, camera, batch and framework
 * classes, installs the hooks through which the mesh layer reaches lights, and starts buffers,
 * start-up state, 2D drawing, lights and emitters. It also adds a shutdown step that frees the
 * current framework in the worlds stage.
 */
#include "engine/render/module.h"

#include "engine/core/startup.h"
#include "engine/mesh/hooks.h"
#include "engine/mesh/mesh.h"
#include "engine/render/batch.h"
#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/render/draw2d.h"
#include "engine/render/draw_queues.h"
#include "engine/render/emitter.h"
#include "engine/render/framework.h"
#include "engine/render/framework_commands.h"
#include "engine/render/light.h"
#include "engine/render/light_commands.h"
#include "engine/render/render_startup.h"
#include "engine/render/renderer.h"
#include "engine/render/zsort_object.h"
#include "engine/scene/hooks.h"
#include "engine/scene/render_view.h"

namespace engine::render {

namespace {

// What the layers below reach of the renderer: the lights that cover meshes.
void InstallHooks() {
  meshes::MeshHooks& lights = meshes::Hooks();
  // A light takes a mesh only when it is a TLight and AffectsMesh agrees. Refresh then marks the
  // shadow views that the mesh touches.
  lights.offerLight = [](TEntity& e, TMesh& mesh) {
    if (auto* light = dynamic_cast<TLight*>(&e); light && light->AffectsMesh(mesh)) {
      light->AddMesh(mesh);
      light->Refresh(&mesh);
    }
  };
  lights.unlinkLight = [](TEntity& e, TMesh& mesh) {
    // Forgets the mesh. Its shadow views are not marked for a redraw.
    if (auto* light = dynamic_cast<TLight*>(&e)) light->affectedMeshes.erase(&mesh);
  };
  lights.refreshLight = [](TEntity& e, const TMesh& mesh) {
    if (auto* light = dynamic_cast<TLight*>(&e)) light->Refresh(&mesh);
  };
}

}  // namespace

void InitModule() {
  // Once lets only the first call through; later calls return here.
  if (!startup::Once("render")) return;
  class_registry::Register(TBatch::StaticClass());
  class_registry::Register(TZSortObject::StaticClass());
  class_registry::Register(TLight::StaticClass());
  class_registry::Register(TPointLight::StaticClass());
  class_registry::Register(TSpotLight::StaticClass());
  class_registry::Register(TDirectionalLight::StaticClass());
  class_registry::Register(TCamera::StaticClass());
  class_registry::Register(TLayer::StaticClass());
  class_registry::Register(TRenderer::StaticClass());
  class_registry::Register(TFramework::StaticClass());
  class_registry::Register(TFrameworkCommands::StaticClass());
  // The hooks are installed after the classes they cast to are registered.
  InstallHooks();
  InstallWireBoxDrawer();
  InitBuffers();
  InitStartup();
  InitDraw2D();
  lights::InitLights();
  InitEmitters();
  // EndRender lets go of the current framework too (after the worlds).
  startup::AddShutdownStep(startup::kShutdownWorlds, [] {
    // A null current framework is skipped.
    if (Ref<TFramework> fw{TFramework::Current()}) fw->Free();
  });
}

}  // namespace engine::render
