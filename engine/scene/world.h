// TWorld: one scene and one simulation. It owns the lists of its entities
// (by kind and by what they need each update), the physics world, the scene
// octree, the root group, gravity and fluid settings, the three cull ranges
// and the per-frame statistics. Exactly one world is current at a time and
// every new entity joins it.
#pragma once

#include <vector>

#include "engine/core/plane.h"
#include "engine/core/vec3.h"
#include "engine/scene/list.h"

struct NewtonWorld;
struct NewtonMaterial;
struct NewtonBody;
struct NewtonJoint;

namespace engine {

class TEntity;
class TGroup;
class TOctreeNode;

//@lua class ready=self->octree
class TWorld : public Object {
  ENGINE_CLASS(TWorld)
 public:
  // Creation: the new world becomes current, gets its physics world (when
  // the physics library is loaded), its root group and octree, and runs the
  // render start-up (whose start-up scripts may make worlds of their own);
  // it is current at the end.
  TWorld();
  // Frees the entities and groups the world still holds (what nothing else
  // holds goes with them), then destroys the physics world while the physics
  // library is loaded. A world lives while something holds it: the host,
  // a script, the current-world slot or a framework layer; its entities
  // and joints point back to it without holding it.
  ~TWorld() override;

  //@lua field readonly
  Ref<TList> octreeupdatelist;
  //@lua field readonly
  Ref<TOctreeNode> octree;
  Ref<TList> entitiesthatdonthavemodels, modelaabbupdatelist, updatemodels, updatephysicsmodels,
      updateentitygrouplist, updatephysicsentities, ungroupedentities, ungroupedlights, ungroupedmeshes;
  Ref<TGroup> root;
  Ref<TList> emitsoundlist;
  TVec3 size{2048, 2048, 2048};
  float nearcullrange = 50, mediumcullrange = 125, farcullrange = 500;
  NewtonWorld* newtonWorld = nullptr;
  //@lua field entities readonly
  //@lua field cameras readonly
  //@lua field batches readonly
  //@lua field emitters readonly
  //@lua field bodies readonly
  //@lua field terrains readonly
  //@lua field meshes readonly
  //@lua field meshlayers readonly
  //@lua field lights readonly
  //@lua field vehicles readonly
  //@lua field activelights readonly
  //@lua field listeners readonly
  //@lua field coronas readonly
  //@lua field models readonly
  //@lua field controllers readonly
  Ref<TList> entities, cameras, batches, emitters, bodies, terrains, meshes, meshlayers, lights, vehicles,
      activelights, listeners, coronas, models, animatedEntities, controllers, sprites, queriedentities,
      updateentities, islands;
  // Bodies moved in the current update, one row per physics thread. A row
  // grows as bodies arrive; countActiveBodies holds the used length.
  std::vector<std::vector<Ref<TEntity>>> activebodiesarray;
  std::vector<int> countActiveBodies;
  Ref<TList> grounds;
  //@lua field renderticks readonly
  //@lua field updateticks readonly
  int renderticks = 0, updateticks = 0;
  int freeing = 0, clearing = 0;  // 1 while Free, Clear is under way (Underway)
  int renderTime = 0, updatetime = 0, physicsTime = 0, physicscallbacktime = 0;
  int updatePhysicsTicks = 0;
  float lastUpdateWorldTime = 0, lastAccumulatedPhysicsSteps = 0;
  float accumulatedPhysicsSteps = 0;
  int NewtonDefaultGroupID = 0;
  int queriesperformed = 0, groupsrendered = 0, UpdatedGroups = 0;
  Ref<TList> queuedmessages;
  int renderelements = 0;
  //@lua field stats_entitydrawtime readonly
  //@lua field stats_entityculltime readonly
  //@lua field stats_vegetationdrawtime readonly
  //@lua field stats_terraindrawtime readonly
  //@lua field stats_rendertime readonly
  //@lua field stats_octreeupdatetime readonly
  //@lua field stats_meshdrawtime readonly
  float stats_entitydrawtime = 0, stats_entityculltime = 0, stats_vegetationdrawtime = 0, stats_terraindrawtime = 0,
        stats_rendertime = 0, stats_octreeupdatetime = 0, stats_meshdrawtime = 0;
  //@lua field readonly
  int stats_entitiesdrawn = 0;
  //@lua field readonly
  float stats_batchdrawtime = 0;
  //@lua field stats_batchesdrawn readonly
  //@lua field stats_lightsdrawn readonly
  int stats_batchesdrawn = 0, stats_lightsdrawn = 0;
  int BatchesDrawn = 0, MeshesDrawn = 0, BatchPassesDrawn = 0, TerrainSectorsDrawn = 0, LightsDrawn = 0;
  TVec3 gravity{0, -9.81f, 0};
  int ShadowsDrawn = 0;
  int physicsPaused = 0;
  float fluiddensity = 50;
  TPlane fluidplane;       // meaningful only while hasfluidplane is 1
  int hasfluidplane = 0;   // buoyancy is on while a plane is set
  float fluidwaveamplitude = 0, fluidLinearViscosity = 0, fluidAngularViscosity = 0;
  std::vector<Ref<TEntity>> meshupdatemap;
  int meshupdatecount = 0;
  Ref<TList> lightupdatemap, visibleentities, nodeupdatelist;
  Ref<TList> cuedchannels;
  TVec3 AmbientLight{0.5f, 0.5f, 0.5f};
  int ScenegraphTime = 0;
  int usescenegraph = 1;
  int LastUpdateActiveBodiesCount = 0;

  static constexpr int kPhysicsThreadRows = 8;
  static constexpr float kDefaultSize = 2048;
  static constexpr float kOctreeMinimumNodeSize = 8;

  // Clears the world; it is no longer current afterwards. Returns 0. A Free
  // or Clear started again while one is under way (from a hook of an entity
  // it frees) does nothing.
  //@lua int Free()
  virtual int Free();
  // The sum of countActiveBodies.
  //@lua int ActiveBodies()
  virtual int ActiveBodies() const;
  // Frees every entity and every group below the root; the root group,
  // the octree, the physics world and the settings stay. Returns 0.
  //@lua int Clear()
  virtual int Clear();
  //@lua int GetRenderTicks()
  virtual int GetRenderTicks() const { return renderticks; }
  // Places the queued entities in the octree and empties the queue.
  virtual void UpdateOctree();
  //@lua void SetGravity(TVec3& gravity)
  virtual void SetGravity(const TVec3& v) { gravity = v; }
  //@lua hidden void SetGravityf(float x, float y, float z): the vector form keeps the name
  virtual void SetGravityf(float x, float y, float z) { gravity = {x, y, z}; }
  // Invalidates the physics world's contact cache; bodies reset themselves
  // through their own kinds.
  //@lua void ResetPhysics()
  virtual void ResetPhysics();
  //@lua void PausePhysics(int flag)
  virtual void PausePhysics(int flag) { physicsPaused = flag; }
  //@lua void ResumePhysics()
  virtual void ResumePhysics() { physicsPaused = 0; }
  // Resizes the world: the physics box, every entity's octree place and
  // body matrix, and a new octree of the largest side.
  //@lua void SetSize(TVec3& size)
  virtual void SetSize(const TVec3& v);
  // Stores new ranges and rebuilds the octree; nothing when unchanged.
  //@lua void SetCullRange(float nearRange, float mediumRange, float farRange)
  virtual void SetCullRange(float nearRange, float mediumRange, float farRange);
  // One update (world_update.cpp): whole physics steps of 1/60 s from the
  // speed and the carried fraction, at most kMaxPhysicsStepsPerUpdate, with
  // the host's and the scripts' hooks, then the moved bodies, the collision
  // events and the upkeep of sounds, emitters and messages. Returns 0. An
  // allocation that fails anywhere in it is an engine error.
  //@lua int Update(float speed)
  virtual int Update(float speed);

  // Records a body moved by the physics step in a thread's row, growing the
  // row as needed.
  void AddActiveBody(int thread, TEntity* body);
  // Empties every row.
  void ResetActiveBodies();
  // Takes an entity out of every row (when it leaves the world).
  void RemoveActiveBody(const TEntity* body);

  // Every world not yet destroyed, oldest first (EndRender frees them all).
  static std::vector<Ref<TWorld>> Live();
  // The current world, or null.
  static TWorld* Current();
  static void SetCurrent(TWorld* w);

  // The engine-wide physics quality (initially 1): solver model and
  // platform architecture of new worlds, solver model at every update.
  static int PhysicsQuality();
  static void SetPhysicsQuality(int quality);
  // Set while a world update runs its physics steps and the work after
  // them: matrices are not written into the physics library meanwhile.
  static bool PhysicsUpdating();
  static void SetPhysicsUpdating(bool on);

  // The physics callbacks installed for the default material group against
  // itself: the pair test (1 when two bodies may collide) and the contacts
  // callback of a touching pair (world_contacts.cpp).
  static int NewtonOnAABBOverlap(const NewtonMaterial* material, const NewtonBody* body0, const NewtonBody* body1,
                                 int thread);
  static int NewtonContactsProcess(const NewtonJoint* contactJoint, float timestep, int thread);
  // One contact of a touching pair: 1 keeps it, 0 removes it.
  static int NewtonContactProcess(const NewtonMaterial* material, const NewtonBody* body0, const NewtonBody* body1,
                                  float timestep, int thread);
  static int NewtonContactEnd(const NewtonMaterial*) { return 0; }

  // The physics step and the most steps one update runs: after a long
  // stall the steps beyond it are dropped, not owed to later updates.
  static constexpr float kPhysicsStep = 1.0f / 60.0f;
  static constexpr int kMaxPhysicsStepsPerUpdate = 10;
  // The render mask of a render with mode 0 (engine/render/world_render.h).
  static constexpr int kRenderEverything = 0xB313;

 private:
  void CreatePhysicsWorld();
  int RunUpdate(float speed);
};

}  // namespace engine
