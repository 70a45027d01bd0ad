// TFramework and TLayer: the layers, the current framework, update, render
// and reset. The commands that act on the current framework are in
// framework_commands.cpp.
#include "engine/render/framework.h"

#include <set>
#include <vector>

#include "engine/mesh/mesh.h"
#include "engine/platform/apptime.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/listener.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"

namespace engine {

const ClassInfo& TLayer::StaticClass() {
  return DescribeClass<TLayer, Object>("TLayer");
}

const ClassInfo& TFramework::StaticClass() {
  return DescribeClass<TFramework, Object>("TFramework");
}

namespace {

// The current framework, held (never destroyed).
Ref<TFramework>& CurrentFramework() {
  static auto* current = new Ref<TFramework>;
  return *current;
}

}  // namespace

// ---- TLayer --------------------------------------------------------------------

Ref<TLayer> TLayer::Create() {
  Ref<TWorld> w = scene::CreateWorld();
  if (!w) return nullptr;
  Ref<TLayer> layer = New<TLayer>();
  layer->world = w;
  layer->camera = CreateCamera(nullptr);
  layer->camera->clsmode = 0;
  return layer;
}

void TLayer::Free() {
  Ref<TLayer> hold(this);
  if (world) {
    world->Free();
    world.reset();
  }
  camera.reset();
}

void TLayer::SetWorld() {
  if (world) scene::SetWorld(*world);
}

// ---- TFramework ----------------------------------------------------------------

TFramework::~TFramework() = default;

TFramework* TFramework::Current() { return CurrentFramework().get(); }

Ref<TFramework> TFramework::Create() {
  Ref<TWorld> previousWorld(TWorld::Current());
  Ref<TFramework> fw = New<TFramework>();
  // The main world is made last, so it stays the current world.
  fw->background = TLayer::Create();
  if (fw->background) fw->transparency = TLayer::Create();
  if (fw->transparency) fw->main = TLayer::Create();
  if (!fw->main) {
    // Every layer is made or none: what was made goes, and so does the
    // world made current on the way.
    fw->Free();
    if (previousWorld && previousWorld.get() != TWorld::Current())
      scene::SetWorld(*previousWorld);
    else if (!previousWorld)
      TWorld::SetCurrent(nullptr);
    return nullptr;
  }
  fw->renderer = New<TRenderer>();
  fw->listener = CreateListener(fw->main->camera.get());
  CurrentFramework() = fw;
  return fw;
}

void TFramework::Free() {
  Ref<TFramework> hold(this);
  if (renderer) {
    renderer->Free();
    renderer.reset();
  }
  for (Ref<TLayer>* layer : {&main, &background, &transparency}) {
    if (!*layer) continue;
    (*layer)->Free();
    layer->reset();
  }
  if (CurrentFramework().get() == this) CurrentFramework().reset();
}

void TFramework::Reset() {
  Ref<TFramework> hold(this);
  // What the framework needs itself.
  std::set<const TEntity*> kept;
  for (const Ref<TLayer>& layer : {main, transparency, background})
    if (layer && layer->camera) kept.insert(layer->camera.get());
  if (renderer) {
    for (const TEntity* e : {static_cast<const TEntity*>(renderer->skybox.get()),
                             static_cast<const TEntity*>(renderer->waterreflectioncamera.get()),
                             static_cast<const TEntity*>(renderer->waterpatch.get()),
                             static_cast<const TEntity*>(renderer->waterbackdrop.get()),
                             static_cast<const TEntity*>(renderer->watertransparencyreflectioncamera.get()),
                             static_cast<const TEntity*>(renderer->waterbackgroundreflectioncamera.get())})
      if (e) kept.insert(e);
  }
  if (listener) kept.insert(listener.get());

  for (const Ref<TLayer>& layer : {main, transparency, background}) {
    if (!layer || !layer->world) continue;
    // The walk goes over a copy: freeing an entity frees its children, which
    // leave the list (and may have been the next item).
    const std::vector<Ref<TEntity>> entities = layer->world->entities->Items<TEntity>();
    // An entity kept under one that goes would go with it: it leaves its
    // parent first, where it is.
    for (const Ref<TEntity>& e : entities)
      if (kept.contains(e.get()) && e->parent && !kept.contains(e->parent.get())) e->SetParent(nullptr, 1);
    for (const Ref<TEntity>& e : entities)
      if (e->valid && !kept.contains(e.get())) e->Free();
  }
  Collector::Collect();
}

void TFramework::SetZoom(float zoom) {
  for (const Ref<TLayer>& layer : {background, main, transparency})
    if (layer && layer->camera) layer->camera->SetZoom(zoom);
}

void TFramework::SetStats(int mode) { statsEnabled = mode; }

void TFramework::Update() {
  Ref<TFramework> hold(this);
  apptime::Update();
  // Held: an update hook may free the framework meanwhile.
  for (const Ref<TLayer>& layer : {background, transparency, main}) {
    if (!layer || !layer->world) continue;
    Ref<TWorld> world = layer->world;
    layer->SetWorld();
    world->Update(apptime::Speed());
  }
}

void TFramework::Render() {
  Ref<TFramework> hold(this);
  Ref<TLayer> m = main, b = background, t = transparency;
  Ref<TRenderer> r = renderer;
  if (!m || !b || !t || !r || !m->world || !b->world || !t->world) return;
  m->SetWorld();
  r->Draw(*m, *b, *t);
  if (statsEnabled != 0 && m->camera) r->DrawStats(statsEnabled, *m->camera);
}

}  // namespace engine
