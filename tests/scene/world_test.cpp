// Worlds: defaults, the current-world rule, clearing and freeing, size and
// cull ranges, the settings commands, the library checks of CreateWorld and
// the exports that pin and unpin.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/openal.h"
#include "engine/core/log.h"
#include "engine/core/pinned.h"
#include "engine/core/startup.h"
#include "engine/physics/physics_binding.h"
#include "engine/platform/dynlib.h"
#include "engine/scene/body.h"
#include "engine/scene/group.h"
#include "engine/scene/joint_commands.h"
#include "engine/scene/octree_node.h"
#include "include/engine.h"
#include "scene_fixture.h"

using namespace engine;
using scene_test::SceneTest;
namespace fs = std::filesystem;

namespace {

using WorldTest = SceneTest;

// The fixture's world is current from setup. The octree spans half the world size on each side of
// the origin, so the default 2048 side gives bounds -1024 to 1024 with seven iterations; the root
// group and the entity list start empty and no body is active.
TEST_F(WorldTest, NewWorldDefaults) {
  TWorld& w = *world_;
  EXPECT_EQ(TWorld::Current(), &w);
  EXPECT_EQ(w.gravity, (TVec3{0, -9.81f, 0}));
  EXPECT_EQ(w.nearcullrange, 50);
  EXPECT_EQ(w.mediumcullrange, 125);
  EXPECT_EQ(w.farcullrange, 500);
  EXPECT_EQ(w.size, (TVec3{2048, 2048, 2048}));
  EXPECT_EQ(w.AmbientLight, (TVec3{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(w.fluiddensity, 50);
  EXPECT_EQ(w.hasfluidplane, 0);
  EXPECT_EQ(w.usescenegraph, 1);
  EXPECT_NE(w.newtonWorld, nullptr);
  ASSERT_TRUE(w.root);
  EXPECT_EQ(w.root->isRoot, 1);
  EXPECT_TRUE(w.root->subgroups->IsEmpty());
  EXPECT_TRUE(w.root->pivots->IsEmpty());
  ASSERT_TRUE(w.octree);
  EXPECT_EQ(w.octree->iterations, 7);
  EXPECT_EQ(w.octree->aabb.x0, -1024);
  EXPECT_EQ(w.octree->aabb.x1, 1024);
  EXPECT_TRUE(w.entities->IsEmpty());
  EXPECT_EQ(w.ActiveBodies(), 0);
}

// Creating a world makes it current, so other replaces world_; freeing world_ must then leave the
// current pointer alone, while freeing other, the current one, leaves no world current.
TEST_F(WorldTest, FreeingAWorldThatIsNotCurrentLeavesTheCurrentOne) {
  Ref<TWorld> other = scene::CreateWorld();
  ASSERT_EQ(TWorld::Current(), other.get());
  world_->Free();
  EXPECT_EQ(TWorld::Current(), other.get());
  other->Free();
  EXPECT_EQ(TWorld::Current(), nullptr);
}

// Cull ranges and gravity are changed first to show that Clear keeps the world's own settings and
// its root, octree and physics world, while it frees the entities, their children, the octree
// update list and the groups under the root.
TEST_F(WorldTest, ClearFreesEntitiesAndGroupsButKeepsTheWorld) {
  world_->SetCullRange(10, 20, 30);
  world_->gravity = {0, -1, 0};
  Ref<TPivot> parent = Pivot();
  Ref<TPivot> child = Pivot(parent.get());
  Ref<TGroup> group = TGroup::Create(nullptr);
  parent->SetGroup(group.get(), 0);
  ASSERT_EQ(world_->root->subgroups->Count(), 1);

  world_->Clear();
  EXPECT_EQ(parent->valid, 0);
  EXPECT_EQ(child->valid, 0);
  EXPECT_TRUE(world_->entities->IsEmpty());
  EXPECT_TRUE(world_->octreeupdatelist->IsEmpty());
  EXPECT_TRUE(world_->root->subgroups->IsEmpty());
  EXPECT_EQ(group->valid, 0);
  EXPECT_EQ(TWorld::Current(), world_.get());
  EXPECT_EQ(world_->farcullrange, 30);
  EXPECT_EQ(world_->gravity, (TVec3{0, -1, 0}));
  EXPECT_TRUE(world_->root && world_->octree && world_->newtonWorld);
}

// Only renderable entities are placed in the octree, so the pivot is marked as holding one before
// UpdateOctree gives it a node.
TEST_F(WorldTest, CullRangeRebuildsTheOctreeOnlyWhenItChanges) {
  Ref<TPivot> p = Pivot();
  p->IncrementRenderableEntities(1);  // stands for a mesh
  world_->UpdateOctree();
  ASSERT_TRUE(p->octreenode);
  TOctreeNode* before = world_->octree.get();

  // These are the default ranges, so nothing changes and the same octree and node remain.
  world_->SetCullRange(50, 125, 500);
  EXPECT_EQ(world_->octree.get(), before);
  EXPECT_TRUE(p->octreenode);

  // A changed near range builds a new octree: the pivot loses its node and is queued on the update
  // list, and the next UpdateOctree puts it back, counting one entity in the new tree.
  world_->SetCullRange(40, 125, 500);
  EXPECT_NE(world_->octree.get(), before);
  EXPECT_FALSE(p->octreenode);
  EXPECT_TRUE(p->octreenodeupdatelink.Linked());
  world_->UpdateOctree();
  EXPECT_EQ(p->octreenode.get() != nullptr, true);
  EXPECT_EQ(world_->octree->totalentities, 1);
}

// The largest side, 4096, decides: the box reaches half of it, 2048, on each side, and the
// iteration count rises from the default 7 for a 2048 side to 8.
TEST_F(WorldTest, SetSizeMakesTheOctreeOfTheLargestSide) {
  world_->SetSize({512, 4096, 256});
  EXPECT_EQ(world_->size, (TVec3{512, 4096, 256}));
  EXPECT_EQ(world_->octree->aabb.x1, 2048);
  EXPECT_EQ(world_->octree->iterations, 8);
}

TEST_F(WorldTest, SettingCommands) {
  struct Viscosity {
    float linear, angular, wantAngular;
  };
  // Each row gives linear, angular and the angular value expected after: an angular of -1 takes
  // the linear value, 2, while -0.5 and 0 are kept as given.
  for (const Viscosity& v : {Viscosity{2, -1, 2}, Viscosity{2, -0.5f, -0.5f}, Viscosity{3, 0, 0}}) {
    scene::SetFluidViscosity(v.linear, v.angular);
    EXPECT_EQ(world_->fluidLinearViscosity, v.linear);
    EXPECT_EQ(world_->fluidAngularViscosity, v.wantAngular);
  }
  const float plane[4] = {0, 1, 0, -3};
  scene::SetFluidPlane(plane, 0.5f);
  EXPECT_EQ(world_->hasfluidplane, 1);
  EXPECT_EQ(world_->fluidplane, (TPlane{0, 1, 0, -3}));
  scene::SetFluidPlane(nullptr, 0.25f);
  EXPECT_EQ(world_->hasfluidplane, 0);
  EXPECT_EQ(world_->fluidwaveamplitude, 0.25f);

  const float gravity[3] = {1, 2, 3};
  SetWorldGravity(gravity);
  EXPECT_EQ(world_->gravity, (TVec3{1, 2, 3}));
  SceneGraphMode(0);
  EXPECT_EQ(world_->usescenegraph, 0);
  scene::PausePhysics(1);
  EXPECT_EQ(scene::PhysicsPaused(), 1);

  // With no current world the command has nothing to act on and throws EngineError instead of
  // returning.
  TWorld::SetCurrent(nullptr);
  EXPECT_THROW(scene::ClearWorld(), EngineError);
}

TEST_F(WorldTest, ActiveBodyRowsGrowOnDemand) {
  // Rows start without capacity: storage is taken only when a body is first added to a row.
  for (const auto& row : world_->activebodiesarray) EXPECT_EQ(row.capacity(), 0u);
  Ref<TPivot> a = Pivot(), b = Pivot();
  // The 1000 adds to row 0 alternate, 500 for a and 500 for b; one more for a in row 3 makes 1001.
  // Removing a drops every entry of a in every row, 501, leaving b's 500.
  for (int i = 0; i < 1000; ++i) world_->AddActiveBody(0, i % 2 ? a.get() : b.get());
  world_->AddActiveBody(3, a.get());
  EXPECT_EQ(world_->ActiveBodies(), 1001);
  world_->RemoveActiveBody(a.get());
  EXPECT_EQ(world_->ActiveBodies(), 500);
  world_->ResetActiveBodies();
  EXPECT_EQ(world_->ActiveBodies(), 0);
}

// Counts reclaimed worlds and pivots: nothing may keep a freed world alive.
int g_worldReclaimed = 0;
struct ProbeWorld : TWorld {
  ~ProbeWorld() override { ++g_worldReclaimed; }
};
struct ProbePivot : TPivot {
  ~ProbePivot() override { ++g_worldReclaimed; }
};

// The pivots are tied together by parent, targets, a group, a callback, an octree node and the
// active body list, all of which Free must undo; after the scope ends and a collection runs, the
// world and three pivots make four.
TEST_F(WorldTest, FreeingReclaimsTheWorldAndEverythingInIt) {
  g_worldReclaimed = 0;
  {
    Ref<TWorld> w = New<ProbeWorld>();
    Ref<TPivot> a = New<ProbePivot>(), b = New<ProbePivot>(), c = New<ProbePivot>();
    b->SetParent(a.get(), 0);
    a->SetTarget(c.get(), 0);
    c->SetTarget(b.get(), 1);
    Ref<TGroup> g = TGroup::Create(nullptr);
    for (TPivot* e : {a.get(), b.get(), c.get()}) e->SetGroup(g.get(), 0);
    c->SetCallback(reinterpret_cast<void*>(&Collector::Collect), kCallbackUpdate);
    c->IncrementRenderableEntities(1);
    w->UpdateOctree();
    w->AddActiveBody(0, c.get());
    w->Free();
  }
  Collector::Collect();
  EXPECT_EQ(g_worldReclaimed, 4);
}

// Entities and joints point back to their world without holding it: a world
// that nothing holds any more (not current, no handle, no script value) goes
// at the next collection, and frees its entities and joints on the way, also
// those still held elsewhere.
TEST_F(WorldTest, AWorldNothingHoldsGoesWithWhatItHolds) {
  g_worldReclaimed = 0;
  Ref<TPivot> kept;
  Ref<TJoint> joint;
  {
    Ref<TWorld> w = New<ProbeWorld>();
    ASSERT_EQ(TWorld::Current(), w.get());
    kept = New<ProbePivot>();
    // This child is held only through its parent link, so it is one of the two reclaimed, while
    // kept survives through its handle.
    New<ProbePivot>()->SetParent(kept.get(), 0);
    Ref<TBody> a = engine::CreateBodyBox(1, 1, 1, nullptr), b = engine::CreateBodyBox(1, 1, 1, nullptr);
    b->SetMass(1);
    joint = scene::CreateJointBall(*a, *b, nullptr, nullptr);
    ASSERT_EQ(joint->world.get(), w.get());
    // Making the fixture's world current is what leaves w held by nothing once its handle ends.
    scene::SetWorld(*world_);
  }
  Collector::Collect();
  EXPECT_EQ(g_worldReclaimed, 2);  // the world and the pivot nothing else held
  // Kept is still allocated through its handle but invalidated and cut loose from its world; the
  // joint likewise loses its world and its parent.
  EXPECT_EQ(kept->valid, 0);
  EXPECT_EQ(kept->world.get(), nullptr);
  EXPECT_EQ(joint->world.get(), nullptr);
  EXPECT_EQ(joint->parent.get(), nullptr);
}

TEST_F(WorldTest, ExportsPinAndUnpin) {
  // The fixture's world is freed and dropped first, so the world made through the export is the
  // only one and becomes current.
  world_->Free();
  world_.reset();
  void* w = CreateWorld();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ObjectValid(w), 1);
  EXPECT_EQ(CurrentWorld(), w);
  void* p = ::CreatePivot(nullptr);
  FreeWorld(w);
  EXPECT_EQ(ObjectValid(w), 0);
  EXPECT_EQ(CurrentWorld(), nullptr);
  EXPECT_EQ(EntityExists(p), 0);
}

// CreateWorld with a missing library: the names point into an empty folder.
class WorldCreation : public testing::Test {
 protected:
  void SetUp() override {
    // The null driver lets the audio library start without a sound device, and the process id in
    // the folder name keeps parallel runs apart; the log moves into the folder so warnings can be
    // counted there.
    setenv("ALSOFT_DRIVERS", "null", 1);
    dir_ = fs::temp_directory_path() / ("scene-libs-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    log_ = (dir_ / "scene.log").string();
    log::SetFileName(log_);
    log::ResetFile();
  }
  void TearDown() override {
    // Dropping the current world and collecting before the library names are restored keeps any
    // world made here from outliving the test.
    TWorld::SetCurrent(nullptr);
    Collector::Collect();
    physics::SetLibraryName("libphysics.so");
    audio::SetLibraryName("libopenal.so.1");
    log::SetFileName(log::FileNameFor(startup::ApplicationFile()));
    log::ResetFile();
    fs::remove_all(dir_);
  }
  int LogCount(const std::string& text) {
    // Flushing first puts lines logged just before into the file; the search resumes one past each
    // match, so overlapping occurrences count too.
    log::Flush();
    std::ifstream f(log_, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    int n = 0;
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
  // A world made with the working libraries, current while the test runs;
  // its physics world is gone before the library is switched.
  Ref<TWorld> Bystander() {
    Ref<TWorld> w = scene::CreateWorld();
    physics::NewtonDestroy(w->newtonWorld);
    w->newtonWorld = nullptr;
    return w;
  }
  fs::path dir_;
  std::string log_;
};

// Each case points one library name at a file that does not exist yet; CreateWorld must fail
// without changing the current world, log its warning once and, for audio only, one more note.
// When audio fails, the physics library is still loaded.
TEST_F(WorldCreation, MissingLibraryFailsAndIsRemembered) {
  struct Case {
    const char* missing;  // "physics" or "audio"
    const char* warning;
    int notifications;  // "OpenAL is not installed."
  };
  const Case cases[] = {{"physics", "Warning: Failed to initialize Newton.", 0},
                        {"audio", "Warning: Failed to initialize OpenAL.", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    Ref<TWorld> before = Bystander();
    const bool physicsMissing = std::string(c.missing) == "physics";
    // Only the physics case needs the real file's path for the later copy; the audio case finds
    // its file through the loaded library.
    const fs::path real = physicsMissing ? platform::EngineFolder() + "/libphysics.so" : "";
    const fs::path path = dir_ / (physicsMissing ? "libphysics-copy.so" : "libopenal-copy.so.1");
    if (physicsMissing)
      physics::SetLibraryName(path.string());
    else
      audio::SetLibraryName(path.string());
    // Counts are taken before the attempt because earlier cases may already have logged the same
    // lines.
    const int warnings = LogCount(c.warning), notes = LogCount("OpenAL is not installed.");

    EXPECT_FALSE(scene::CreateWorld());
    EXPECT_EQ(TWorld::Current(), before.get());
    EXPECT_EQ(LogCount(c.warning), warnings + 1);
    EXPECT_EQ(LogCount("OpenAL is not installed."), notes + c.notifications);
    if (!physicsMissing) {
      EXPECT_TRUE(physics::LibraryLoaded());
    }

    // The library turning up later is not noticed: the failure stays...
    if (physicsMissing) {
      // The copy puts a working library at the very path that failed, so the next failure shows
      // the earlier result is kept rather than the path tried again.
      fs::copy_file(real, path);
    } else {
      void* al = platform::OpenLibrary("libopenal.so.1");
      ASSERT_NE(al, nullptr);
      Dl_info info{};
      // dladdr on a symbol of the opened library gives the path of the file it came from, which
      // becomes the copy's source.
      ASSERT_NE(dladdr(platform::LibrarySymbol(al, "alcOpenDevice"), &info), 0);
      fs::copy_file(info.dli_fname, path);
      platform::CloseLibrary(al);
    }
    EXPECT_FALSE(scene::CreateWorld());
    // ...until the name is set again.
    if (physicsMissing)
      physics::SetLibraryName(path.string());
    else
      audio::SetLibraryName(path.string());
    // Setting the name again makes the copy be loaded, so the world is made.
    Ref<TWorld> made = scene::CreateWorld();
    ASSERT_TRUE(made);
    // Both worlds are freed and collected and the default names restored so the next case starts
    // with working libraries.
    made->Free();
    before->Free();
    made.reset();
    before.reset();
    Collector::Collect();
    physics::SetLibraryName("libphysics.so");
    audio::SetLibraryName("libopenal.so.1");
  }
}

}  // namespace
