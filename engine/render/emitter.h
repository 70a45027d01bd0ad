// TEmitter: a particle emitter. It owns a fixed number of particles (its
// intensity); each is spawned at a random point of a box around the emitter,
// flies with its own velocity under a constant acceleration and a random
// waver, fades out over its lifetime and is spawned again, unless the emitter
// is paused or fires once. The simulation runs in fixed steps of 1/60 s: the
// world update calls UpdateEmitters once for each physics step it takes.
//
// Drawing: one surface of quads, four vertices per particle, which the
// particle program expands into camera-facing sprites. Vertex 4i + k holds
// corner k of particle i:
//   position   4 floats: the particle's drawn position (x, y, z) and the
//              corner tag w: 4i + k (continuous) or k (fire once) while the
//              particle is shown, -1 while it is not;
//   texcoord 0 3 floats: the particle's velocity;
//   colour     4 bytes: the emitter colour, alpha the particle's fade.
// The program receives "particlecount", "particletick" (lifetime / count in
// ms), "particlecycle" (the age of particle 0 as a fraction of the
// lifetime), "particleradius" (radius at birth and at death),
// "rotationspeed" and "rotationoffset".
//
// A camera's visibility walk queues the emitter (Draw); the camera's DrawMid
// runs DrawParticles of each queued emitter itself. An emitter whose
// material is depth-sorted is drawn from the camera's depth-sorted records
// instead.
//
// A copy (Copy) shares its template's simulation: it simulates nothing and
// draws the template's particles carried from the template to itself.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/mat4.h"
#include "engine/core/vec3.h"
#include "engine/scene/entity.h"

namespace engine {

class TCamera;
class TSurface;
class TTexture;

// One particle in a depth sort: its depth in the viewing camera's space and
// its number.
struct TParticle {
  float distance = 0;
  int index = 0;
  // 1 when the other particle lies at least as far away as this one, else
  // -1: sorting by it puts the farthest particle first.
  int Compare(const TParticle& other) const { return other.distance >= distance ? 1 : -1; }
};

//@lua include engine/render/camera.h
//@lua class
class TEmitter : public TEntity {
  ENGINE_CLASS(TEmitter)
 public:
  // One simulation step in milliseconds; per-step quantities are per-second
  // values divided by 60.
  static constexpr float kStepMs = 16.6667f;
  static constexpr float kStepsPerSecond = 60.0f;
  // Cycle modes.
  static constexpr int kContinuous = 0;
  static constexpr int kFireOnce = 1;
  // particleActive states.
  static constexpr int kIdle = 0;   // its respawn is due
  static constexpr int kDead = 1;   // not respawned (paused or fired once)
  static constexpr int kAlive = 2;
  // The last 5 % of a particle's life fade quadratically to 0.
  static constexpr float kFadeTail = 0.05f;
  // The most particles an emitter holds: every corner's tag 4i + k must be
  // a whole number a float holds exactly (up to 2^24). Their arrays take
  // about 200 bytes a particle.
  static constexpr int kMaxParticles = 1 << 22;

  // Joins the front of the world's emitter list and the world's root group;
  // key "class" = "Emitter"; a random rotation offset of 0 to 360.
  TEmitter();
  ~TEmitter() override;

  LinkRef emitterlink;  // in world->emitters
  // The particle count N; below 1 the emitter has no particles.
  int intensity = 0;
  // Per particle: previous and current simulated position (3 floats each),
  // age in ms (negative while waiting for the first spawn), state, velocity
  // in units per second (3 floats), the drawn position (3 floats) and the
  // alpha given at spawn.
  std::vector<float> particlePrevPosition;
  std::vector<float> particleNextPosition;
  std::vector<float> particleLife;
  std::vector<std::uint8_t> particleActive;
  std::vector<float> particleVelocity;
  std::vector<float> particleinterpolatedposition;
  //@lua field readonly
  std::vector<float> particlealpha;
  TVec3 area;          // spawn box size
  TVec3 velocity;      // units per second
  TVec3 acceleration;  // units per second²
  TVec3 rndvelocity;   // random velocity spread per axis
  float omega = 0;     // copied, not used
  float rotationspeed = 1;
  //@lua field
  float waver = 0.0001f;  // random velocity change, units per second
  int lifetime = 1000;    // ms
  int paused = 0;
  int tweenTicks = -1;  // the world render tick of the last vertex update
  Ref<TSurface> surface;
  Ref<TEmitter> reference;  // the template of a copy
  // Velocity and spread are in the emitter's space.
  int relativeVelocity = 1;
  //@lua field
  float radius1 = 0.01f;  // at birth
  //@lua field
  float radius2 = 0.05f;  // at death
  int clingToGround = 0;
  int cyclemode = kContinuous;
  int needsReset = 1;
  float rotationoffset = 0;

  // ---- the entity ------------------------------------------------------------

  int GetClass() const override { return kClassEmitter; }
  // Leaves the world's emitter list, then frees the entity.
  void Free() override;
  // A linked copy: its template is this emitter's template, or this one.
  Ref<TEntity> Copy(int recursive) override;
  // Count, lifetime, the four vectors, omega, waver, paused, radii, cycle
  // mode, rotation speed, ground clinging and relative velocity, then the
  // entity.
  void CopyTo(TEntity& dest, int recursive) override;
  LinkRef AddToGroup(TGroup& g) override;
  // The box comes from the particles: only the recursive box and the
  // octree place follow (an emitter that never ran has a point box at its
  // position).
  void UpdateAABB() override;
  // The visibility walk's step: the entity's own drawing step, then the
  // emitter joins the view's EmitterDrawQueue unless its material is drawn
  // with the depth-sorted records. Shadow views queue no particles.
  void Draw(RenderView& view, int drawChildren) override;

  // ---- the simulation ----------------------------------------------------------

  // Pause, Resume and IsPaused act on the template of a copy.
  //@lua int IsPaused()
  virtual int IsPaused() const { return reference ? reference->paused : paused; }
  //@lua void Pause()
  virtual void Pause();
  //@lua void Resume()
  virtual void Resume();
  // Allocates the particles and staggers their first spawns over one
  // lifetime (all at once in fire-once mode).
  virtual void Reset();
  // Runs one lifetime of steps (whole steps of 16.6667 ms in the lifetime,
  // plus one), so a new emitter looks as if it had been running.
  virtual void CatchUp();
  // One step of 1/60 s. A fire-once emitter whose particles have all died
  // frees itself.
  virtual void Update();
  // One step of particle i; 1 when it is alive afterwards. Grows `box`
  // (started by the first living particle, `started` set) by the particle.
  virtual int UpdateParticle(int i, TAABB& box, bool& started);
  // Shows or hides particle i's four corners.
  virtual void ActivateParticle(int i);
  virtual void DeactivateParticle(int i);
  // A new spawn of particle i: position, velocity, alpha and colour.
  virtual void ResetParticle(int i);

  // ---- drawing ---------------------------------------------------------------

  // Once per world render tick: the drawn positions and the vertices'
  // positions and velocities from the simulation.
  virtual void Tween();
  // Rebuilds the surface's index list, the particles farthest from the
  // camera first; `placement` carries the particles (a copy's drawing).
  //@lua void SortSurface(TCamera& camera)
  virtual void SortSurface(TCamera& camera, const TMat4* placement = nullptr);
  // Draws the particles for a camera (flag 1 from the emitter queue, 0 from
  // a depth-sorted record).
  virtual void DrawParticles(TCamera& camera, int flag);

  // ---- setters ---------------------------------------------------------------

  //@lua void SetRadius(float r1, float r2)
  virtual void SetRadius(float r1, float r2);
  // Null spread keeps the spread.
  //@lua void SetVelocity(TVec3& velocity, TVec3* spread)
  virtual void SetVelocity(const TVec3& v, const TVec3* spread);
  //@lua void SetWaver(float waver)
  virtual void SetWaver(float w) { waver = w; }
  //@lua void SetArea(TVec3& area)
  virtual void SetArea(const TVec3& v) { area = v; }
  //@lua void SetRotationSpeed(float speed)
  virtual void SetRotationSpeed(float s) { rotationspeed = s; }
  virtual void SetAccelerationf(float x, float y, float z) { acceleration = {x, y, z}; }
  //@lua void SetAcceleration(TVec3& acceleration) = self->SetAcceleration(&acceleration.x)
  virtual void SetAcceleration(const float* v) { SetAccelerationf(v[0], v[1], v[2]); }

  // The particle count the arrays hold (0 before the first Reset).
  int Count() const { return static_cast<int>(particleLife.size()); }
  // The template whose simulation this emitter draws (itself unless a copy).
  TEmitter& Simulation() { return reference ? *reference : *this; }

 protected:
  void MoveWorldLists(TWorld& from, TWorld& to) override;

 private:
  // The box of a copy: the template's, carried to the copy.
  void FollowTemplate();
  // The vertex colours and corner tags of particle i.
  void SetParticleColor(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  void SetParticleAlpha(int i, std::uint8_t a);
  void SetCornerTags(int i, bool shown);
  // The ground height under (x, z): the first terrain of the world, or
  // none.
  bool GroundHeight(float x, float z, float& height) const;
  // Draws this emitter's particles (or a copy's template's) with the
  // drawing emitter's material.
  void RenderSurface(TCamera& camera, TEmitter& drawer, const TMat4* placement);

  std::vector<TParticle> sorted_;
};

// A new emitter in the current world: N particles, lifetime in ms, velocity
// (null: 0, 1, 0), cycle mode; parented (mode 0) when a parent is given. A
// count above kMaxParticles is refused (ArgumentError naming the count)
// before anything is made.
//@lua global TEmitter CreateEmitter(int intensity, int lifetime, TVec3* velocity, int cyclemode, TEntity* parent)
//@lua global void PauseEmitter(TEmitter& emitter) = emitter.Pause()
//@lua global void ResumeEmitter(TEmitter& emitter) = emitter.Resume()
//@lua global int EmitterPaused(TEmitter& emitter) = emitter.IsPaused()
//@lua global void SetEmitterAcceleration(TEmitter& emitter, TVec3& acceleration)
//@+ = emitter.SetAccelerationf(acceleration.x, acceleration.y, acceleration.z)
//@lua global void SetEmitterRadius(TEmitter& emitter, float r1, float r2) = emitter.SetRadius(r1, r2)
//@lua global void SetEmitterArea(TEmitter& emitter, TVec3& area) = emitter.SetArea(area)
//@lua global void SetEmitterRotationSpeed(TEmitter& emitter, float speed) = emitter.SetRotationSpeed(speed)
//@lua global void SetEmitterWaver(TEmitter& emitter, float waver) = emitter.SetWaver(waver)
//@lua global void ResetEmitter(TEmitter& emitter) = emitter.Reset()
Ref<TEmitter> CreateEmitter(int intensity, int lifetime, const TVec3* velocity, int cyclemode, TEntity* parent);

// Updates every emitter of the world's emitter list that is shown, walking
// a snapshot of the list: an emitter that frees itself breaks nothing.
void UpdateEmitters(TWorld& world);

namespace render {

// The random source of particle spawns and rotation offsets: a fixed-seed
// generator at load; tests seed it again for repeatable runs.
void SeedParticleRandom(unsigned seed);
// Uniform in low .. high.
float ParticleRandom(float low, float high);

// The white sprite texture with a soft round alpha that particles and
// coronas use while their material supplies none (made at first use; needs
// a GL context).
TTexture& DefaultSpriteTexture();

// The class registrations and hooks of emitters and
// coronas. Part of the render module's start-up.
void InitEmitters();

}  // namespace render

}  // namespace engine
