// TFramework: the engine's ready-made frame for a host or a script. It owns
// three render layers, each a world with its own camera (background: the
// sky and distant scenery; transparency: drawn after lighting; main: the
// scene, whose camera is the view of the frame), the deferred renderer that
// draws them and the audio listener on the main camera.
//
// The most recently made framework is the current one, which the framework
// commands act on. A framework whose layers could not all be made never
// becomes current: the one current before stays current (or none).
#pragma once

#include <string>

#include "engine/core/class_registry.h"

namespace engine {

class TCamera;
class TListener;
class TRenderer;
class TWorld;

//@lua include engine/render/camera.h
//@lua include engine/render/renderer.h
//@lua include engine/scene/listener.h
//@lua include engine/scene/world.h
//@lua class
class TLayer : public Object {
  ENGINE_CLASS(TLayer)
 public:
  //@lua field readonly
  Ref<TWorld> world;    // owned by the layer
  //@lua field readonly
  Ref<TCamera> camera;  // owned by the world, held here

  // Frees the world and drops the camera.
  virtual void Free();
  // Makes the layer's world the current world.
  virtual void SetWorld();

  // A new world, which becomes current, with a camera that clears nothing
  // (the renderer clears its own targets); null when the world cannot be
  // made (the physics or audio library is missing).
  static Ref<TLayer> Create();
};

//@lua class ready=self->main && self->renderer
class TFramework : public Object {
  ENGINE_CLASS(TFramework)
 public:
  static constexpr const char* version = "1.05";

  ~TFramework() override;

  //@lua field readonly
  Ref<TLayer> background;
  //@lua field readonly
  Ref<TLayer> main;
  //@lua field readonly
  Ref<TLayer> transparency;
  //@lua field readonly
  Ref<TRenderer> renderer;
  //@lua field
  int statsEnabled = 1;  // 0 off, 1 frames per second, 2 detailed
  //@lua field readonly
  Ref<TListener> listener;

  // Frees the renderer and the layers; the current framework becomes none
  // when it was this one.
  //@lua void Free()
  virtual void Free();
  // Frees every entity of the three worlds but the layer cameras, the
  // renderer's sky and water objects and the listener.
  //@lua void Reset()
  virtual void Reset();
  // The zoom of the three layer cameras.
  //@lua void SetZoom(float zoom)
  virtual void SetZoom(float zoom);
  //@lua void SetStats(int mode)
  virtual void SetStats(int mode);
  // The application time, then each layer's world, the main world last.
  //@lua void Update()
  virtual void Update();
  // One frame of the three layers into the current render target, then the
  // statistics overlay.
  //@lua void Render()
  virtual void Render();

  // A new framework, current from then on: the background, transparency and
  // main layers (the main world stays current), the renderer, the listener.
  // Null when a layer cannot be made; the current framework and the current
  // world are then as they were.
  static Ref<TFramework> Create();

  // The current framework, or null.
  static TFramework* Current();
};

}  // namespace engine
