// TEmitter's drawing: joining a view's queue, the vertex update once per
// world render tick, the back-to-front index list and the draw with the
// particle program.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/material/material.h"
#include "engine/material/shader_commands.h"
#include "engine/render/camera.h"
#include "engine/render/draw_queues.h"
#include "engine/render/emitter.h"
#include "engine/render/sprite_draw.h"
#include "engine/render/surface_draw.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"
#include "engine/texture/pixmap.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"

namespace engine {

namespace {

constexpr int kSpriteSize = 32;

struct EmitterDrawState {
  Ref<TShader> particles;
  Ref<TTexture> sprite;
};

// Lives for the library's life (never destroyed).
EmitterDrawState& EmitterS() {
  static auto* s = new EmitterDrawState;
  return *s;
}

// The engine's particle program, loaded once for all emitters. A missing
// program is an engine error.
TShader& ParticleShader() {
  return render::SpriteProgram(EmitterS().particles, "abstract::particles.vert", "abstract::particles.frag",
                               "Particle shader does not exist.");
}

TMaterial* AsMaterial(Object* o) {
  return o && o->IsA(TMaterial::StaticClass()) ? static_cast<TMaterial*>(o) : nullptr;
}

}  // namespace

namespace render {

TTexture& DefaultSpriteTexture() {
  Ref<TTexture>& slot = EmitterS().sprite;
  if (!slot) {
    // White, with an alpha that falls from the centre to the rim as the
    // square of the distance left.
    Ref<TPixmap> pixels = TPixmap::Create(kSpriteSize, kSpriteSize, kPixelRGBA8888);
    const float half = kSpriteSize * 0.5f;
    for (int y = 0; y < kSpriteSize; ++y)
      for (int x = 0; x < kSpriteSize; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f - half) / half;
        const float dy = (static_cast<float>(y) + 0.5f - half) / half;
        const float left = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
        std::uint8_t* p = pixels->Row(y) + static_cast<std::size_t>(x) * 4;
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<std::uint8_t>(std::lround(left * left * 255.0f));
      }
    slot = CreateTexture(kSpriteSize, kSpriteSize, ENGINE_TEXTURE_RGBA8);
    if (!slot) RuntimeError("The default sprite texture could not be made.");
    slot->SetPixels(*pixels, 0, 0);
    slot->SetFilter(ENGINE_FILTER_LINEAR);
    slot->Clamp(1, 1, 1);
  }
  return *slot;
}

}  // namespace render

// ---- the visibility walk ---------------------------------------------------------

void TEmitter::Draw(RenderView& view, int drawChildren) {
  Ref<TEntity> hold(this);
  // Particles write no depth, so a shadow pass would draw them for
  // nothing: they cast no shadows.
  const bool skipped = view.IsLight() != 0 || OcclusionCulled(view) != 0;
  TEntity::Draw(view, drawChildren);
  if (skipped) return;
  // A depth-sorted material is drawn from the view's sorted records, which
  // the entity step filed.
  if (DepthSortOf(material.get()) != kNoDepthSort && view.CollectsDepthSorted()) return;
  if (DrawQueues* queues = DrawQueues::Of(view)) queues->EmitterDrawQueue.emplace_back(this);
}

// ---- vertices and order ----------------------------------------------------------

void TEmitter::Tween() {
  if (!world || tweenTicks == world->renderticks) return;
  tweenTicks = world->renderticks;
  ByteBlock& positions = surface->vertexarray->data;
  ByteBlock& texcoords = surface->texcoordarray[0]->data;
  for (int i = 0; i < Count(); ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * 3;
    for (std::size_t k = 0; k < 4; ++k) {
      const std::size_t vertex = static_cast<std::size_t>(i) * 4 + k;
      for (std::size_t a = 0; a < 3; ++a) {
        // The newest simulated position; the previous one has no weight.
        particleinterpolatedposition[at + a] = particleNextPosition[at + a];
        positions.PokeFloat(vertex * 16 + a * 4, particleNextPosition[at + a]);
        texcoords.PokeFloat(vertex * 12 + a * 4, particleVelocity[at + a]);
      }
    }
  }
}

void TEmitter::SortSurface(TCamera& camera, const TMat4* placement) {
  const int n = Count();
  TMat4 toCamera = camera.mat.Inverse();
  if (placement) toCamera = toCamera.Times(*placement);
  sorted_.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float* p = &particleinterpolatedposition[static_cast<std::size_t>(i) * 3];
    sorted_[static_cast<std::size_t>(i)] = {toCamera.TimesPoint({p[0], p[1], p[2]}).z, i};
  }
  std::stable_sort(sorted_.begin(), sorted_.end(),
                   [](const TParticle& a, const TParticle& b) { return a.distance > b.distance; });
  // A new list each time: the list holds each particle once, however often
  // and by however many views the emitter is sorted.
  Ref<TElementArray> indices = TElementArray::Create(GL_QUADS, TElementArray::kUnsignedInt);
  indices->data.Resize(static_cast<std::size_t>(n) * 16);
  std::size_t at = 0;
  for (const TParticle& particle : sorted_)
    for (int k = 0; k < 4; ++k, at += 4) indices->data.PokeInt(at, particle.index * 4 + k);
  surface->indicearray = std::move(indices);
}

// ---- drawing ---------------------------------------------------------------------

void TEmitter::DrawParticles(TCamera& camera, int) {
  if (!valid) return;
  Ref<TEntity> hold(this);
  Ref<TEmitter> sim(&Simulation());
  if (!sim->valid || sim->needsReset) return;
  // A depth-sorted material draws in the camera's sorted pass only.
  if (camera.zsortpass == 0 && DepthSortOf(material.get()) != kNoDepthSort) return;
  if (!reference) {
    RenderSurface(camera, *this, nullptr);
    return;
  }
  // A copy shows its template's particles carried from the template to
  // itself.
  const TMat4 placement = mat.Times(sim->mat.Inverse());
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(placement.Pointer());
  try {
    sim->RenderSurface(camera, *this, &placement);
  } catch (...) {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    throw;
  }
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void TEmitter::RenderSurface(TCamera& camera, TEmitter& drawer, const TMat4* placement) {
  const int n = Count();
  if (n == 0) return;
  TMaterial* m = AsMaterial(drawer.material.get());
  TShader* program = m ? m->GetShader(0) : nullptr;
  if (!program) program = &ParticleShader();
  Tween();

  // Depth-tested, blended by alpha.
  const render::SpriteDrawState state(false);
  SetShader(program);
  TShaderReference& ref = *program->reference;
  const float life = static_cast<float>(std::max(1, lifetime));
  const float fraction = world ? world->accumulatedPhysicsSteps : 0.0f;
  if (ref.uniform_particlecount) ref.uniform_particlecount->SetFloat(static_cast<float>(n));
  if (ref.uniform_rotationspeed) ref.uniform_rotationspeed->SetFloat(rotationspeed);
  if (ref.uniform_particlecycle)
    ref.uniform_particlecycle->SetFloat((particleLife[0] + fraction * kStepMs) / life);
  if (ref.uniform_particletick) ref.uniform_particletick->SetFloat(life / static_cast<float>(n));
  if (ref.uniform_particleradius) {
    const float radii[2] = {radius1, radius2};
    ref.uniform_particleradius->SetVec2(radii, 1);
  }
  if (TUniform* offset = ref.GetUniform("rotationoffset", 0)) offset->SetFloat(drawer.rotationoffset);

  if (m) m->Enable();
  const TVec4 tint = m && m->reference ? m->reference->color : TVec4{1, 1, 1, 1};
  glColor4f(tint.x, tint.y, tint.z, tint.w);
  // Views draw the particles back to front; a shadow pass needs no order.
  if (camera.islight)
    surface->indicearray.reset();
  else
    SortSurface(camera, placement);
  try {
    render::DrawSurface(*surface);
  } catch (...) {
    if (m) m->Disable();
    throw;
  }
  if (m) m->Disable();
}

}  // namespace engine
