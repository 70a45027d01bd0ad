// TEmitter: creation, freeing, copying and the fixed-step simulation. The
// drawing (queueing, vertex updates, sorting, the particle program) is in
// emitter_draw.cpp; the start-up with the world update's hook in
// emitter_commands.cpp.
#include "engine/render/emitter.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "engine/core/class_registry.h"
#include "engine/render/hooks.h"
#include "engine/scene/group.h"
#include "engine/scene/space_transform.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"

namespace engine {

const ClassInfo& TEmitter::StaticClass() {
  return DescribeClass<TEmitter, TEntity>("TEmitter");
}

namespace {

constexpr int kQuads = 7;  // GL_QUADS
// Bytes per particle in each vertex array: four corners of 4 floats, 3
// floats and 4 bytes.
constexpr std::size_t kPositionBytes = 4 * 4 * sizeof(float);
constexpr std::size_t kTexCoordBytes = 4 * 3 * sizeof(float);
constexpr std::size_t kColorBytes = 4 * 4;

std::minstd_rand& Generator() {
  static auto* generator = new std::minstd_rand(0x2E1A7u);  // lives for the whole process
  return *generator;
}

// A colour component as a byte: clamped, so colours above 1 or below 0 do
// not wrap around.
std::uint8_t ToByte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<std::uint8_t>(v * 255.0f);
}

// v normalised, carried like a normal from the emitter's space to world
// space and scaled back to `length` (zero stays zero).
TVec3 WorldDirection(const TVec3& v, float length, const TEntity& emitter) {
  const TVec3 unit = v.Normalize();
  if (unit == TVec3{}) return {};
  return TFormNormal(unit, &emitter, nullptr).Normalize().Scale(length);
}

// The box of the matrix's translation alone.
TAABB PointBox(const TMat4& m) { return TAABB::FromCorners(m.tx, m.ty, m.tz, m.tx, m.ty, m.tz); }

// A random value in -spread .. spread.
float Spread(float spread) { return spread * render::ParticleRandom(-1, 1); }

}  // namespace

namespace render {

void SeedParticleRandom(unsigned seed) { Generator().seed(seed); }

float ParticleRandom(float low, float high) {
  return std::uniform_real_distribution<float>(low, high)(Generator());
}

}  // namespace render

// ---- the entity ------------------------------------------------------------------

TEmitter::TEmitter() : surface(New<TSurface>()) {
  SetKey("class", "Emitter");
  if (world) emitterlink = world->emitters->AddFirst(this);
  rotationoffset = render::ParticleRandom(0, 360);
  surface->Mode = kQuads;
  countrenderableentities = 1;
  // Made detached (a script's constructor global): it joins nothing.
  if (!world) return;
  SetGroup(world->root.get(), 0);
  UpdateAABB();
}

TEmitter::~TEmitter() = default;

void TEmitter::Free() {
  if (!valid) return;
  Ref<TEntity> hold(this);
  emitterlink.Remove();
  TEntity::Free();
}

void TEmitter::MoveWorldLists(TWorld&, TWorld& to) {
  if (emitterlink.Linked()) {
    emitterlink.Remove();
    emitterlink = to.emitters->AddFirst(this);
  }
}

LinkRef TEmitter::AddToGroup(TGroup& g) { return g.emitters->AddFirst(this); }

Ref<TEntity> TEmitter::Copy(int recursive) {
  Ref<TEmitter> e = New<TEmitter>();
  e->reference = Ref<TEmitter>(&Simulation());
  CopyTo(*e, recursive);
  e->FollowTemplate();
  return e;
}

void TEmitter::CopyTo(TEntity& dest, int recursive) {
  Ref<TEntity> hold(&dest);
  if (auto* e = dynamic_cast<TEmitter*>(&dest)) {
    e->intensity = intensity;
    e->lifetime = lifetime;
    e->area = area;
    e->velocity = velocity;
    e->acceleration = acceleration;
    e->rndvelocity = rndvelocity;
    e->omega = omega;
    e->waver = waver;
    e->paused = paused;
    e->radius1 = radius1;
    e->radius2 = radius2;
    e->cyclemode = cyclemode;
    e->rotationspeed = rotationspeed;
    e->clingToGround = clingToGround;
    e->relativeVelocity = relativeVelocity;
    e->needsReset = 1;
  }
  TEntity::CopyTo(dest, recursive);
}

void TEmitter::UpdateAABB() {
  if (reference) {
    FollowTemplate();
  } else if (needsReset) {
    // No particle box yet: the emitter's own position stands in for it.
    aabb = PointBox(mat);
  }
  InvalidateRecursiveAABB();
  UpdateOctreeNode();
}

void TEmitter::FollowTemplate() {
  TEmitter* t = reference.get();
  if (t && t->valid) {
    const TMat4 placement = mat.Times(t->mat.Inverse());
    aabb = t->aabb.TForm(&placement, nullptr);
  } else {
    aabb = PointBox(mat);
  }
}

// ---- setters ------------------------------------------------------------------------

void TEmitter::Pause() {
  if (reference)
    reference->Pause();
  else
    paused = 1;
}

void TEmitter::Resume() {
  if (reference)
    reference->Resume();
  else
    paused = 0;
}

void TEmitter::SetRadius(float r1, float r2) {
  radius1 = r1;
  radius2 = r2;
}

void TEmitter::SetVelocity(const TVec3& v, const TVec3* spread) {
  velocity = v;
  if (spread) rndvelocity = *spread;
}

// ---- particles ----------------------------------------------------------------------

void TEmitter::SetParticleColor(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  ByteBlock& colours = surface->colorarray->data;
  const std::size_t at = static_cast<std::size_t>(i) * kColorBytes;
  for (std::size_t k = 0; k < 4; ++k) {
    colours.PokeByte(at + 4 * k, r);
    colours.PokeByte(at + 4 * k + 1, g);
    colours.PokeByte(at + 4 * k + 2, b);
    colours.PokeByte(at + 4 * k + 3, a);
  }
}

void TEmitter::SetParticleAlpha(int i, std::uint8_t a) {
  ByteBlock& colours = surface->colorarray->data;
  const std::size_t at = static_cast<std::size_t>(i) * kColorBytes;
  for (std::size_t k = 0; k < 4; ++k) colours.PokeByte(at + 4 * k + 3, a);
}

void TEmitter::SetCornerTags(int i, bool shown) {
  ByteBlock& positions = surface->vertexarray->data;
  const std::size_t at = static_cast<std::size_t>(i) * kPositionBytes;
  for (int k = 0; k < 4; ++k) {
    float tag = -1;
    if (shown) tag = static_cast<float>(cyclemode == kFireOnce ? k : 4 * i + k);
    positions.PokeFloat(at + static_cast<std::size_t>(k) * 16 + 12, tag);
  }
}

void TEmitter::ActivateParticle(int i) { SetCornerTags(i, true); }
void TEmitter::DeactivateParticle(int i) { SetCornerTags(i, false); }

void TEmitter::ResetParticle(int i) {
  const std::size_t at = static_cast<std::size_t>(i) * 3;
  // A random point of the spawn box, denser towards its middle.
  TVec3 d{render::ParticleRandom(-1, 1), render::ParticleRandom(-1, 1), render::ParticleRandom(-1, 1)};
  if (d.Length() == 0) d = {1, 0, 0};
  d = d.Normalize().Scale(render::ParticleRandom(0, 1));
  const TVec3 p = mat.Translation() + d.Times(area).Scale(0.5f);
  for (std::size_t a = 0; a < 3; ++a) {
    particlePrevPosition[at + a] = particleNextPosition[at + a] = p.Pointer()[a];
    particleinterpolatedposition[at + a] = p.Pointer()[a];
  }
  particlealpha[static_cast<std::size_t>(i)] = color.w;

  TVec3 base = velocity, spread = rndvelocity;
  if (relativeVelocity) {
    base = WorldDirection(velocity, velocity.Length(), *this);
    spread = WorldDirection(rndvelocity, 1, *this).Times(Vec3(rndvelocity.Length()));
  }
  particleVelocity[at] = base.x + Spread(spread.x);
  particleVelocity[at + 1] = base.y + Spread(spread.y);
  particleVelocity[at + 2] = base.z + Spread(spread.z);
  SetParticleColor(i, ToByte(color.x), ToByte(color.y), ToByte(color.z), 0);
}

void TEmitter::Reset() {
  needsReset = 0;
  tweenTicks = -1;
  // A count below 1 has no particles (and divides nothing by it).
  const int n = std::max(0, intensity);
  const auto count = static_cast<std::size_t>(n);
  particlePrevPosition.assign(count * 3, 0);
  particleNextPosition.assign(count * 3, 0);
  particleinterpolatedposition.assign(count * 3, 0);
  particleVelocity.assign(count * 3, 0);
  particleLife.assign(count, 0);
  particleActive.assign(count, kIdle);
  particlealpha.resize(count, color.w);

  surface->vertexarray = TVertexArray::Create(TVertexArray::kVertexArray, TVertexArray::kFloat, 4, 0, 1);
  surface->texcoordarray[0] = TVertexArray::Create(TVertexArray::kTexCoordArray, TVertexArray::kFloat, 3, 0, 1);
  surface->colorarray = TVertexArray::Create(TVertexArray::kColorArray, TVertexArray::kUnsignedByte, 4, 0, 1);
  surface->indicearray.reset();
  surface->vertexarray->data.Resize(count * kPositionBytes);
  surface->texcoordarray[0]->data.Resize(count * kTexCoordBytes);
  surface->colorarray->data.Resize(count * kColorBytes);
  sorted_.clear();

  for (int i = 0; i < n; ++i) {
    DeactivateParticle(i);
    ResetParticle(i);
    float& life = particleLife[static_cast<std::size_t>(i)];
    // One after another over one lifetime.
    life = n == 1 ? 0.0f : static_cast<float>(lifetime) / static_cast<float>(n) * static_cast<float>(i) -
                               static_cast<float>(lifetime);
    if (cyclemode == kFireOnce) {
      particleActive[static_cast<std::size_t>(i)] = kAlive;
      ActivateParticle(i);
      life = 0;
    }
  }
}

bool TEmitter::GroundHeight(float x, float z, float& height) const {
  auto elevation = render::Hooks().terrain.elevation;
  if (!elevation || !world || world->terrains->IsEmpty()) return false;
  auto* terrain = dynamic_cast<TEntity*>(world->terrains->First());
  if (!terrain) return false;
  height = elevation(*terrain, x, z);
  return true;
}

int TEmitter::UpdateParticle(int i, TAABB& box, bool& started) {
  const auto at = static_cast<std::size_t>(i);
  float& life = particleLife[at];
  std::uint8_t& active = particleActive[at];
  life += kStepMs;
  const float r = std::max(radius1, radius2);
  if (life >= static_cast<float>(lifetime)) {
    life = 0;
    active = kIdle;
    return 0;
  }

  // Linear over the life, quadratic to 0 in its last 5 %; clamped before it
  // becomes a byte (a waiting particle's age is negative, and the colour's
  // alpha may lie outside 0 .. 1).
  float f = 1.0f - life / static_cast<float>(lifetime);
  if (f < kFadeTail) f = f * (f / kFadeTail);
  f *= particlealpha[at];
  SetParticleAlpha(i, ToByte(std::clamp(f, 0.0f, 1.0f)));

  if (life <= 0) return 0;
  if (active == kIdle) {
    if (paused || cyclemode == kFireOnce) {
      DeactivateParticle(i);
      active = kDead;
    } else {
      active = kAlive;
      ResetParticle(i);
      ActivateParticle(i);
    }
  }
  if (active != kAlive) return 0;

  float* prev = &particlePrevPosition[at * 3];
  float* cur = &particleNextPosition[at * 3];
  float* vel = &particleVelocity[at * 3];
  const float w = waver / kStepsPerSecond;
  for (int a = 0; a < 3; ++a) {
    prev[a] = cur[a];
    vel[a] += acceleration.Pointer()[a] / kStepsPerSecond + Spread(w);
    cur[a] += vel[a] / kStepsPerSecond;
  }
  float ground = 0;
  if (clingToGround && GroundHeight(cur[0], cur[2], ground)) cur[1] = ground + 0.75f * r;

  const TAABB around = TAABB::FromCorners(cur[0] - r, cur[1] - r, cur[2] - r, cur[0] + r, cur[1] + r, cur[2] + r);
  if (!started) {
    box = around;
    started = true;
  } else {
    box.Add(around);
  }
  return 1;
}

void TEmitter::Update() {
  Ref<TEntity> hold(this);
  Ref<TGroup> g = group;
  const bool onEdge = g && g->aabb.IsOnEdge(aabb);
  InvalidateRecursiveAABB();
  if (reference) {
    FollowTemplate();
    UpdateOctreeNode();
    return;
  }
  if (needsReset) Reset();

  TAABB box;
  bool started = false;
  int alive = 0;
  for (int i = 0; i < Count(); ++i) alive += UpdateParticle(i, box, started);
  if (cyclemode == kFireOnce && alive == 0) {
    Free();
    return;
  }
  // With no living particle the box is the emitter's point.
  if (!started) box = PointBox(mat);
  box.Update();
  aabb = box;
  if (world && world->usescenegraph && useSceneGraph && !Hidden()) RefreshNode(0);
  if (g) {
    const TAABB& b = g->aabb;
    if (onEdge || aabb.x0 < b.x0 || aabb.y0 < b.y0 || aabb.z0 < b.z0 || aabb.x1 > b.x1 || aabb.y1 > b.y1 ||
        aabb.z1 > b.z1)
      g->altered = 1;
  }
  UpdateOctreeNode();
}

void TEmitter::CatchUp() {
  Ref<TEntity> hold(this);
  // Enough steps for one lifetime, so a new emitter looks as if it had been
  // running.
  const int steps = static_cast<int>(static_cast<float>(std::max(0, lifetime)) / kStepMs) + 1;
  for (int i = 0; i < steps && valid; ++i) Update();
}

// ---- creation and the world's update ---------------------------------------------------

Ref<TEmitter> CreateEmitter(int intensity, int lifetime, const TVec3* velocity, int cyclemode, TEntity* parent) {
  if (intensity > TEmitter::kMaxParticles)
    throw ArgumentError("An emitter cannot hold " + std::to_string(intensity) + " particles (at most " +
                        std::to_string(TEmitter::kMaxParticles) + ")");
  Ref<TEmitter> e = New<TEmitter>();
  e->intensity = intensity;
  e->lifetime = lifetime;
  e->velocity = velocity ? *velocity : TVec3{0, 1, 0};
  e->cyclemode = cyclemode;
  if (parent) e->SetParent(parent, 0);
  return e;
}

void UpdateEmitters(TWorld& world) {
  // A snapshot: a fire-once emitter that frees itself (and its children)
  // leaves the list while it is walked.
  for (const Ref<Object>& o : world.emitters->ListElements()) {
    auto* e = dynamic_cast<TEmitter*>(o.get());
    if (e && e->valid && !e->Hidden()) e->Update();
  }
}

}  // namespace engine
