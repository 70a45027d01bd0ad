// TRenderer: the water. One infinite plane at the water height: a large
// patch in the transparency world that follows the camera, drawn with the
// water material above the surface (which receives a half-size reflection
// of the three worlds through mirrored cameras) and the underwater material
// below it; caustics on the lit image while a sun shines; under water a
// backdrop box in the main world and the underwater sound.
//
// The objects are made on first use and kept. A ClearWorld or FreeEntity of
// the host may free any of them behind the renderer's back: an entity that
// is no longer valid is made again, never used.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/sound_reference.h"
#include "engine/core/plane.h"
#include "engine/material/material.h"
#include "engine/material/material_commands.h"
#include "engine/material/shader.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/mesh/mesh.h"
#include "engine/model/model.h"
#include "engine/platform/apptime.h"
#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/render/draw2d.h"
#include "engine/render/framework.h"
#include "engine/render/hooks.h"
#include "engine/render/light.h"
#include "engine/render/light_pass.h"
#include "engine/render/optional_uniforms.h"
#include "engine/render/renderer.h"
#include "engine/render/world_render.h"
#include "engine/scene/entity_commands.h"
#include "engine/scene/space_transform.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"
#include "engine/surface/surface.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"

namespace engine {

namespace {

constexpr int kFrames = 32;
constexpr int kPatchSegments = 20;

// A kept entity that is still there: a ClearWorld frees entities without
// telling their holders.
template <class T>
bool Alive(const Ref<T>& e) {
  return e && e->valid;
}

// Values a program of the host's own may leave out.
using render::optional_uniforms::HasUniform;
using render::optional_uniforms::SetFloat;
using render::optional_uniforms::SetVec2;
using render::optional_uniforms::SetVec3;
using render::optional_uniforms::SetVec4;

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The frame position and the blend from the frame before toward frame i.
struct FramePosition {
  int index = 0;
  int previous = kFrames - 1;
  float blend = 0;
};

FramePosition FrameAt(float f) {
  FramePosition p;
  p.index = TRenderer::FrameIndex(f);
  p.previous = (p.index + kFrames - 1) % kFrames;
  p.blend = std::isfinite(f) ? f - std::floor(f) : 0;
  return p;
}

// A reflection camera in a world: the clear mode 0, made in that world.
Ref<TCamera> ReflectionCamera(Ref<TCamera>& slot, TWorld& world) {
  if (!Alive(slot)) {
    Ref<TWorld> remembered(TWorld::Current());
    scene::SetWorld(world);
    slot = CreateCamera(nullptr);
    slot->clsmode = 0;
    slot->Hide();
    if (remembered) scene::SetWorld(*remembered);
  }
  return slot;
}

// While the reflection renders: the layer cameras hidden and the reflection
// cameras shown, the detail of terrain and models at 1 and the shadow
// quality the reflection's; everything as it was afterwards.
class ReflectionState {
 public:
  ReflectionState(std::initializer_list<TCamera*> layers, std::initializer_list<TCamera*> mirrors, int shadowQuality,
                  bool drawsScene)
      : drawsScene_(drawsScene) {
    // A layer camera the host freed is left alone: showing it again would
    // put a freed entity back into its world's octree.
    for (TCamera* c : layers) {
      if (!c->valid) continue;
      layers_.push_back({Ref<TCamera>(c), c->Hidden()});
      c->Hide();
    }
    for (TCamera* c : mirrors) {
      mirrors_.emplace_back(c);
      c->Show();
    }
    if (!drawsScene_) return;
    const render::TerrainDrawHooks& terrain = render::Hooks().terrain;
    if (terrain.detail && terrain.setDetail) {
      terrainDetail_ = terrain.detail();
      terrain.setDetail(1);
    }
    modelDetail_ = GetModelDetail();
    ModelDetail(1);
    shadowQuality_ = render::ShadowQuality();
    render::SetShadowQuality(shadowQuality);
  }
  ~ReflectionState() {
    if (drawsScene_) {
      render::SetShadowQuality(shadowQuality_);
      ModelDetail(modelDetail_);
      const render::TerrainDrawHooks& terrain = render::Hooks().terrain;
      if (terrainDetail_ >= 0 && terrain.setDetail) terrain.setDetail(terrainDetail_);
    }
    for (const Ref<TCamera>& c : mirrors_)
      if (c->valid) c->Hide();
    for (const Layer& l : layers_)
      if (l.camera->valid && !l.hidden) l.camera->Show();
  }
  ReflectionState(const ReflectionState&) = delete;
  ReflectionState& operator=(const ReflectionState&) = delete;

 private:
  struct Layer {
    Ref<TCamera> camera;
    int hidden;
  };
  std::vector<Layer> layers_;
  std::vector<Ref<TCamera>> mirrors_;
  bool drawsScene_;
  int terrainDetail_ = -1;
  int modelDetail_ = 0;
  int shadowQuality_ = 0;
};

// The water patch is part of the transparency world; its own reflection is
// not (it would read the target it is drawn into).
class HiddenWhile {
 public:
  explicit HiddenWhile(TEntity* e) : entity_(e), wasHidden_(e ? e->Hidden() : 1) {
    if (entity_ && !wasHidden_) entity_->Hide();
  }
  ~HiddenWhile() {
    if (entity_ && !wasHidden_ && entity_->valid) entity_->Show();
  }
  HiddenWhile(const HiddenWhile&) = delete;
  HiddenWhile& operator=(const HiddenWhile&) = delete;

 private:
  Ref<TEntity> entity_;
  int wasHidden_;
};

}  // namespace

// ---- geometry ------------------------------------------------------------------------

Ref<TMesh> TRenderer::CreatePatch(int xsegs, int zsegs) {
  xsegs = std::max(1, xsegs);
  zsegs = std::max(1, zsegs);
  Ref<TMesh> mesh = CreateMesh(nullptr);
  mesh->SetViewDistance(3, 0);
  TSurface& s = *mesh->AddSurface(nullptr);
  const float up[3] = {0, 1, 0};
  for (int i = 0; i <= zsegs; ++i) {
    for (int j = 0; j <= xsegs; ++j) {
      const float u = static_cast<float>(j) / static_cast<float>(xsegs);
      const float v = static_cast<float>(i) / static_cast<float>(zsegs);
      const float position[3] = {u - 0.5f, 0, v - 0.5f};
      const float uv[2] = {u, 1 - v};
      const int g = s.AddVertex(position, up, uv, nullptr);
      if (i > 0 && j > 0) {
        s.AddTriangle(g - 1, g, g - xsegs - 1);
        s.AddTriangle(g - 1, g - xsegs - 1, g - xsegs - 2);
      }
    }
  }
  mesh->Update();
  return mesh;
}

Ref<TMesh> TRenderer::CreateBackdropMesh() {
  Ref<TMesh> mesh = CreateMesh(nullptr);
  mesh->SetViewDistance(3, 0);
  TSurface& s = *mesh->AddSurface(nullptr);
  // Six groups of the same four corners at z = a: the ten triangles below
  // take the sides at x = -0.5 and 0.5 and the bottom from the groups
  // whose corners they need.
  const float a[6] = {-0.5f, 0.5f, 0.5f, -0.5f, 0.5f, -0.5f};
  const float corner[4][2] = {{-0.5f, -1}, {-0.5f, 0}, {0.5f, 0}, {0.5f, -1}};  // x, y
  static const int triangles[10][3] = {{0, 2, 1},    {0, 3, 2},    {6, 4, 5},    {7, 4, 6},    {8, 15, 12},
                                       {8, 11, 15},  {22, 19, 18}, {23, 19, 22}, {16, 21, 17}, {16, 20, 21}};
  const auto position = [&](int v) { return TVec3{corner[v % 4][0], corner[v % 4][1], a[v / 4]}; };
  // Each corner is used by one face only: it gets that face's normal,
  // pointing into the box, where the camera is. A face is the one plane
  // of the box that its three corners share.
  TVec3 normal[24] = {};
  for (const auto& t : triangles) {
    const TVec3 p0 = position(t[0]), p1 = position(t[1]), p2 = position(t[2]);
    TVec3 n{0, 0, 0};
    if (p0.y == p1.y && p1.y == p2.y)
      n.y = 1;  // the bottom
    else if (p0.x == p1.x && p1.x == p2.x)
      n.x = p0.x < 0 ? 1.0f : -1.0f;
    else
      n.z = p0.z < 0 ? 1.0f : -1.0f;
    for (int v : t) normal[v] = n;
  }
  for (int v = 0; v < 24; ++v) {
    const TVec3 p = position(v);
    const float xyz[3] = {p.x, p.y, p.z}, uv[2] = {p.x + 0.5f, p.z + 0.5f};
    s.AddVertex(xyz, &normal[v].x, uv, nullptr);
  }
  for (const auto& t : triangles) s.AddTriangle(t[0], t[1], t[2]);
  mesh->Update();
  Ref<TMaterial> material = LoadMaterial("abstract::default.mat", 0);
  mesh->Paint(material.get(), 1);
  return mesh;
}

// ---- frames ----------------------------------------------------------------------------

int TRenderer::FrameIndex(float f) {
  if (!std::isfinite(f)) return 0;
  // The whole part first, then the remainder of that whole number: the
  // remainder of a tiny negative f would round up to 32 itself.
  const double i = std::fmod(std::floor(static_cast<double>(f)), double(kFrames));
  const int index = static_cast<int>(i) + (i < 0 ? kFrames : 0);
  return std::clamp(index, 0, kFrames - 1);
}

TTexture* TRenderer::AnimationFrame(std::vector<Ref<TTexture>>& frames, const std::string& prefix, int i) {
  if (i < 0 || i >= static_cast<int>(frames.size())) return nullptr;
  Ref<TTexture>& slot = frames[static_cast<std::size_t>(i)];
  if (!slot) slot = LoadTexture(prefix + TwoDigits(i) + ".dds", 0);
  return slot.get();
}

// ---- submersion and sound ------------------------------------------------------------

int TRenderer::PointSubmerged(const TVec3& point) const { return point.y - waterheight < 0 ? 1 : 0; }

void TRenderer::ForgetFreedEntities() {
  if (skybox && !skybox->valid) skybox.reset();
  if (waterpatch && !waterpatch->valid) waterpatch.reset();
  if (waterbackdrop && !waterbackdrop->valid) waterbackdrop.reset();
  for (Ref<TCamera>* c : {&waterreflectioncamera, &waterbackgroundreflectioncamera, &watertransparencyreflectioncamera})
    if (*c && !(*c)->valid) c->reset();
}

void TRenderer::PlaceBackdrop(TLayer& main) {
  if (!main.camera || !main.world) return;
  if (waterbackdrop && !waterbackdrop->valid) waterbackdrop.reset();
  if (!waterbackdrop) {
    // In the main world, so the geometry pass draws it under the scene.
    Ref<TWorld> remembered(TWorld::Current());
    scene::SetWorld(*main.world);
    waterbackdrop = CreateBackdropMesh();
    if (remembered) scene::SetWorld(*remembered);
  }
  Ref<TCamera> camera = main.camera;
  const TVec3 at = camera->GetPosition(1);
  const float s = 0.5f * camera->farRange;
  waterbackdrop->SetScalef(s, s, s);
  waterbackdrop->Show();
  waterbackdrop->SetPositionf(at.x, waterheight, at.z, 1);
}

void TRenderer::UpdateSound(TCamera& camera) {
  Ref<TRenderer> hold(this);
  if (!waterenabled) {
    sound_underwater.reset();
    if (source_underwater) {
      source_underwater->Stop();
      source_underwater.reset();
    }
    // A new dive starts from silence.
    source_underwater_volume = 0;
    return;
  }
  const float step = 0.1f * apptime::Speed();
  source_underwater_volume += PointSubmerged(camera.GetPosition(1)) ? step : -step;
  source_underwater_volume = std::clamp(source_underwater_volume, 0.0f, 1.0f);
  if (source_underwater_volume > 0) {
    if (!sound_underwater) sound_underwater = audio::LoadSound("abstract::underwater.ogg");
    // Not looping: Resume starts it again once it has played to its end.
    if (sound_underwater && !source_underwater) source_underwater = TSource::Create(sound_underwater.get(), 2);
  }
  if (!source_underwater) return;
  source_underwater->SetVolume(source_underwater_volume);
  if (source_underwater_volume > 0)
    source_underwater->Resume();
  else
    source_underwater->Pause();
}

// ---- caustics -----------------------------------------------------------------------

void TRenderer::BindCaustics(TShader& post, TCamera& camera, TEntity& sun) {
  Ref<TEntity> holdSun(&sun);
  // Four planes in the camera's space: two that map a point onto the
  // caustics texture as the sun sees it (two units a repeat), one whose
  // value is a quarter of the depth below the water (the caustics fade in
  // over the first four units) and the sun's direction. TFormPlane turns
  // the sign of d as it carries a plane, so the depth plane is given with
  // -height / 4 to come out as (height - y) / 4.
  TPlane acrossX{0.5f, 0, 0, 0}, acrossY{0, 0.5f, 0, 0}, below{0, -0.25f, 0, -waterheight / 4};
  const TVec3 light = TFormVector({0, 0, 1}, &sun, &camera);
  const TPlane axes[4] = {TFormPlane(acrossX, &sun, &camera), TFormPlane(acrossY, &sun, &camera),
                          TFormPlane(below, nullptr, &camera), {light.x, light.y, light.z, 0}};
  if (HasUniform(post, "causticsmappingaxes")) post.SetVec4("causticsmappingaxes", &axes[0].nx, 4);
  const FramePosition frame = FrameAt(apptime::Time() / 100 * wavespeed);
  TTexture* current = AnimationFrame(causticstexture, "abstract::caustics_0", frame.index);
  TTexture* previous = AnimationFrame(causticstexture, "abstract::caustics_0", frame.previous);
  SetFloat(post, "causticsframeinterpolation", frame.blend);
  SetVec4(post, "causticscolor", sun.color);
  BindTexture(current, 7);
  BindTexture(previous, 5);
  glActiveTexture(GL_TEXTURE0);
}

// ---- the water patch ------------------------------------------------------------------

void TRenderer::MakeReflectionBuffers(int width, int height) {
  const int w = std::max(1, width / 2), h = std::max(1, height / 2);
  if (!reflectionbuffer) reflectionbuffer = TBuffer::Create(w, h, kBufferDepth | kBufferColor0 | kBufferColor1 |
                                                                      kBufferColor2);
  if (!reflectionlightbuffer) {
    Ref<TBuffer> light = TBuffer::Create(w, h, kBufferDepth | kBufferColor0);
    if (!light) return;
    if (hdrenabled) {
      Ref<TTexture> texture = CreateTexture(w, h, hdrformat);
      if (texture) {
        texture->Clamp(1, 1, 1);
        Ref<TTexture> old = light->colorbuffer[0];
        if (SetColorBuffer(*light, texture.get(), 0, 0) && old) old->Free();
      }
    }
    if (TTexture* c = light->GetColorBuffer(0)) {
      c->Clamp(1, 1, 1);
      c->SetFilter(ENGINE_FILTER_LINEAR);
    }
    reflectionlightbuffer = light;
  }
}

void TRenderer::DrawWater(TLayer& main, TLayer& background, TLayer& transparency, TEntity* sun, bool submerged) {
  Ref<TRenderer> hold(this);
  if (!main.camera || !transparency.world || !transparency.camera) return;
  Ref<TCamera> camera = main.camera;
  MakeReflectionBuffers(gbuffer->Width(), gbuffer->Height());
  const FramePosition frame = FrameAt(apptime::Time() / 200 * wavespeed);
  TTexture* current = AnimationFrame(watertexture, "abstract::water02_", frame.index);
  TTexture* previous = AnimationFrame(watertexture, "abstract::water02_", frame.previous);

  // The material of the side the camera is on.
  const std::size_t side = submerged ? 1 : 0;
  Ref<TMaterial>& material = watermaterial[side];
  if (!material) material = LoadMaterial(side == 0 ? "abstract::water.mat" : "abstract::underwater.mat", 0);
  if (material) {
    TShader* shader = material->GetShader(0);
    if (side == 0) {
      if (shader) {
        SetFloat(*shader, "softness", watersoftness);
        SetVec2(*shader, "fogrange", fogrange);
        SetFloat(*shader, "wavescale", waveamplitude);
        SetVec4(*shader, "fogcolor", distanceFogEnabled ? fogcolor : TVec4{1, 1, 1, 0});
        SetFloat(*shader, "saturation", saturation);
        SetFloat(*shader, "contrast", contrast);
        SetFloat(*shader, "brightness", brightness);
      }
      if (reflectionlightbuffer) {
        material->SetTexture(reflectionlightbuffer->GetColorBuffer(0), 2);
        material->SetTexture(reflectionlightbuffer->GetDepthBuffer(), 5);
      }
      material->SetTexture(lightbuffer->GetDepthBuffer(), 4);
    } else {
      if (shader) {
        SetVec2(*shader, "fogrange", submersionfogrange);
        SetVec4(*shader, "fogcolor", submersionfogcolor);
        SetFloat(*shader, "wavescale", waveamplitude);
      }
      material->SetTexture(lightbuffer->GetDepthBuffer(), 4);
    }
    material->SetTexture(postbuffer[0]->GetColorBuffer(0), 3);
    material->SetTexture(current, 6);
    material->SetTexture(previous, 0);
    if (shader) {
      SetFloat(*shader, "frameinterpolation", frame.blend);
      TVec4 sunColor{0, 0, 0, 0};
      if (sun) {
        const TVec3 eye = camera->GetPosition(1);
        const TVec3 toward = TFormVector({0, 0, 1}, sun, nullptr);
        SetVec3(*shader, "sunposition", {eye.x + 1000 * toward.x, eye.y + 1000 * toward.y, eye.z + 1000 * toward.z});
        sunColor = sun->color;
      }
      SetVec4(*shader, "suncolor", sunColor);
    }
  }

  if (!Alive(waterpatch)) {
    Ref<TWorld> remembered(TWorld::Current());
    scene::SetWorld(*transparency.world);
    waterpatch = CreatePatch(kPatchSegments, kPatchSegments);
    waterpatch->SetOcclusionMode(1, 0);
    scene::SetWorld(*main.world);
  }
  waterpatch->SetColor(watercolor.Pointer(), 0);
  waterpatch->Paint(material.get(), 0);
  const float s = 3 * camera->farRange;
  waterpatch->SetScalef(s, s, s);
  const TVec3 at = camera->GetPosition(1);
  waterpatch->SetPositionf(at.x, waterheight, at.z, 1);

  // The transparency camera takes the main camera's view now rather than
  // in DrawTransparency: the test below must see this frame's frustum (in
  // the first water frame it has never drawn). One the host freed shows
  // nothing, the water included, so there is nothing to reflect for.
  Ref<TCamera> view = transparency.camera;
  if (!view->valid) return;
  view->SetMatrix(camera->mat);
  view->SetZoom(camera->zoom);
  view->SetViewRange(camera->nearRange, camera->farRange);
  view->UpdateViewport();
  view->UpdateFrustum();
  if (!submerged && !scene::EntityCulled(*waterpatch, *view)) DrawReflection(main, background, transparency);
}

void TRenderer::DrawReflection(TLayer& main, TLayer& background, TLayer& transparency) {
  Ref<TRenderer> hold(this);
  Ref<TLayer> holdMain(&main), holdBackground(&background), holdTransparency(&transparency);
  if (!main.world || !main.camera || !background.world || !background.camera || !transparency.world ||
      !transparency.camera || !reflectionbuffer || !reflectionlightbuffer)
    return;
  Ref<TBuffer> remembered(CurrentBuffer());
  Ref<TCamera> camera = main.camera;

  Ref<TCamera> mirror = ReflectionCamera(waterreflectioncamera, *main.world);
  Ref<TCamera> backgroundMirror = ReflectionCamera(waterbackgroundreflectioncamera, *background.world);
  Ref<TCamera> transparencyMirror = ReflectionCamera(watertransparencyreflectioncamera, *transparency.world);
  scene::SetWorld(*main.world);
  for (TCamera* c : {mirror.get(), backgroundMirror.get(), transparencyMirror.get()}) {
    c->SetZoom(camera->zoom);
    c->SetViewRange(camera->nearRange, camera->farRange);
  }

  const int mask = reflectionrendercomponents;
  {
    const ReflectionState state({transparency.camera.get(), main.camera.get(), background.camera.get()},
                                {mirror.get(), backgroundMirror.get(), transparencyMirror.get()},
                                reflectionshadowquality, mask != 0);

    // The camera mirrored in the water plane, looking up through it; what
    // lies below the plane is clipped away.
    const TVec3 at = camera->GetPosition(1);
    TVec3 turn = camera->GetRotation(1);
    turn.x = -turn.x;
    turn.z = -turn.z;
    const TPlane surface{0, 1, 0, -waterheight};
    for (TCamera* c : {mirror.get(), transparencyMirror.get()}) {
      c->SetPositionf(at.x, waterheight - (at.y - waterheight), at.z, 1);
      c->SetScalef(1, -1, 1);
      c->SetRotation(turn, 1);
      c->SetClipPlane(0, &surface);
    }

    SetBuffer(mask == 0 ? reflectionlightbuffer.get() : reflectionbuffer.get());
    if (!skymaterial) {
      ClearBuffer(kBufferDepth);
      if (backgroundmode != 0) {
        int width = 0, height = 0;
        CurrentBufferSize(width, height);
        draw2d::SetColor(backgroundcolor);
        SetShader(&Program(filter_clearcolor, "abstract::clearcolor.frag"));
        draw2d::DrawRect(0, 0, width, height);
        SetShader(nullptr);
        draw2d::SetColor({1, 1, 1, 1});
      }
    } else {
      DrawBackground(main, background, 1, backgroundMirror.get());
    }

    if (mask != 0) {
      scene::SetWorld(*main.world);
      render::RenderWorld(*main.world, mask);
      SetBuffer(reflectionlightbuffer.get());
      render::RenderLights(*main.world, *reflectionbuffer);
      if (mask & 2) {
        const HiddenWhile patch(waterpatch.get());
        scene::SetWorld(*transparency.world);
        render::RenderWorld(*transparency.world, kRenderAll);
        scene::SetWorld(*main.world);
      }
    }
  }
  SetShader(nullptr);
  if (remembered) SetBuffer(remembered.get());
}

}  // namespace engine
