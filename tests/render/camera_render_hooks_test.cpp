// What a camera's frame hands to the kinds above the render layer through
// render::Hooks(): each terrain's visible sectors while the mask has 0x10
// (not for a light camera when the terrain casts no shadows), drawn later in
// the same frame; the vegetation while the mask has 0x8000. Beside them, the
// queued emitters and coronas, which the camera draws itself.
#include <GL/glew.h>

#include <vector>

#include "camera_render_fixture.h"
#include "engine/render/batch.h"
#include "engine/render/corona.h"
#include "engine/render/emitter.h"
#include "engine/render/hooks.h"
#include "engine/scene/list.h"
#include "engine/scene/pivot.h"

namespace camera_render_test {
namespace {

// What the hooks saw.
struct HookLog {
  std::vector<std::pair<TEntity*, TCamera*>> sectors;
  std::vector<Object*> terrainDraws;
  std::vector<TEntity*> vegetation;
  std::vector<std::pair<TEntity*, int>> emitters;
  std::vector<TEntity*> coronas;
  Ref<Object> batch;  // what the sector hook hands back
};
HookLog* gLog = nullptr;

// An emitter and a corona that only note how the camera draws them.
class NotedEmitter : public TEmitter {
 public:
  void DrawParticles(TCamera&, int flag) override { gLog->emitters.emplace_back(this, flag); }
};
class NotedCorona : public TCorona {
 public:
  void Render(TCamera&) override { gLog->coronas.push_back(this); }
};

class CameraHooksTest : public CameraRenderTest {
 protected:
  void SetUp() override {
    CameraRenderTest::SetUp();
    saved_ = render::Hooks();
    log_.batch = New<TBatch>();
    gLog = &log_;
    render::RenderHooks& h = render::Hooks();
    h.terrain.determineVisibleSectors = [](TEntity& terrain, TCamera& camera) {
      gLog->sectors.emplace_back(&terrain, &camera);
      return gLog->batch;
    };
    h.terrain.drawTerrainBatch = [](Object& batch, TCamera&) { gLog->terrainDraws.push_back(&batch); };
    h.terrain.drawVegetation = [](TEntity& terrain, TCamera&) { gLog->vegetation.push_back(&terrain); };
    // A stand-in terrain: any entity in the world's terrain list.
    terrain_ = CreatePivot(nullptr);
    terrainLink_ = world_->terrains->AddLast(terrain_.get());
  }
  void TearDown() override {
    terrainLink_.Remove();
    render::Hooks() = saved_;
    gLog = nullptr;
    CameraRenderTest::TearDown();
  }

  render::RenderHooks saved_;
  HookLog log_;
  Ref<TPivot> terrain_;
  LinkRef terrainLink_;
};

struct MaskCase {
  const char* name;
  int mask;
  int islight;
  int castshadows;
  bool sectors;
  bool vegetation;
};

class CameraHookMasks : public CameraHooksTest, public testing::WithParamInterface<MaskCase> {};

TEST_P(CameraHookMasks, TheMaskChoosesTerrainAndVegetation) {
  const MaskCase& c = GetParam();
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  camera->islight = c.islight;
  terrain_->castshadows = c.castshadows;
  RenderFrame(*camera, c.mask);
  ASSERT_EQ(log_.sectors.size(), c.sectors ? 1u : 0u);
  if (c.sectors) {
    EXPECT_EQ(log_.sectors[0].first, terrain_.get());
    EXPECT_EQ(log_.sectors[0].second, camera.get());
    ASSERT_EQ(log_.terrainDraws.size(), 1u);
    EXPECT_EQ(log_.terrainDraws[0], log_.batch.get()) << "the sectors found are the ones drawn";
  } else {
    EXPECT_TRUE(log_.terrainDraws.empty());
  }
  EXPECT_EQ(log_.vegetation.size(), c.vegetation ? 1u : 0u);
  EXPECT_TRUE(camera->TerrainBatchDrawQueue.size() == (c.sectors ? 1u : 0u));
}

const MaskCase kMaskCases[] = {
    {"Everything", 0xB313, 0, 1, true, true},
    {"TerrainOnly", 0x10, 0, 1, true, false},
    {"VegetationOnly", 0x8000, 0, 1, false, true},
    {"EntitiesOnly", 0x1, 0, 1, false, false},
    {"LightCameraCastingTerrain", 0x10, 1, 1, true, false},
    {"LightCameraTerrainWithoutShadows", 0x10, 1, 0, false, false},
};

INSTANTIATE_TEST_SUITE_P(Masks, CameraHookMasks, testing::ValuesIn(kMaskCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraHooksTest, QueuedEmittersAndCoronasAreDrawn) {
  Ref<TCamera> camera = PlaceCamera({0, 0, 0});
  Ref<NotedEmitter> emitter = New<NotedEmitter>();
  Ref<NotedCorona> corona = New<NotedCorona>();
  // Hidden, the visibility pass leaves them out: only what is queued below
  // is drawn.
  emitter->Hide();
  corona->Hide();
  world_->renderelements = 0x1;
  camera->CopyCullRanges();
  camera->DrawBegin();
  camera->EmitterDrawQueue.emplace_back(emitter);
  camera->CoronaDrawQueue.emplace_back(corona);
  camera->DrawMid();
  camera->DrawEnd();
  ASSERT_EQ(log_.emitters.size(), 1u);
  EXPECT_EQ(log_.emitters[0].first, emitter.get());
  EXPECT_EQ(log_.emitters[0].second, 1);
  ASSERT_EQ(log_.coronas.size(), 1u);
  EXPECT_EQ(log_.coronas[0], corona.get());
  // The next visibility pass starts them empty.
  RenderFrame(*camera, 0x1);
  EXPECT_EQ(log_.emitters.size(), 1u);
  EXPECT_TRUE(camera->EmitterDrawQueue.empty());
  EXPECT_TRUE(camera->CoronaDrawQueue.empty());
}

}  // namespace
}  // namespace camera_render_test
