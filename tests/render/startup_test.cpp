// The render start-up as one process sees it once a world was made with a
// window open: the capability flags against the driver, the query box and
// its program drawing the scene's unit cube, and the render switches with
// and without a world.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/material/shader.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/platform/glcaps.h"
#include "engine/platform/graphics.h"
#include "engine/platform/query.h"
#include "engine/render/buffer.h"
#include "engine/render/render_startup.h"
#include "engine/scene/hooks.h"
#include "engine/scene/list.h"
#include "engine/scene/pivot.h"
#include "engine/scene/render_view.h"
#include "engine/scene/scene_viewer.h"
#include "engine/script/lua_state.h"
#include "engine/surface/surface.h"
#include "include/engine.h"
#include "render/startup_fixture.h"
#include "support/test_log.h"

namespace startup_test {
namespace {

using namespace engine;

// ---- the pure rules -----------------------------------------------------------

struct VersionCase {
  const char* text;
  // The leading number GLSLVersionNumber must read, or 0 when the text does not start with one.
  float number;
  // Whether that number reaches the 1.20 minimum.
  bool supported;
};

// Only a number at the very start counts: "1.20 NVIDIA via Cg compiler" reads 1.2, while "GLSL
// 1.20" and the empty string read 0. 1.2 and 1.20 are the same number, and 1.19 just misses the
// 1.20 minimum.
TEST(StartupRules, ShadingLanguageVersionIsItsLeadingNumber) {
  const VersionCase cases[] = {
      {"1.20", 1.2f, true},
      {"1.2", 1.2f, true},
      {"1.10", 1.1f, false},
      {"1.19", 1.19f, false},
      {"4.50", 4.5f, true},
      {"1.20 NVIDIA via Cg compiler", 1.2f, true},
      {"4.60 - Build 31.0.101.2111", 4.6f, true},
      {"2", 2.0f, true},
      {"", 0.0f, false},
      {"GLSL 1.20", 0.0f, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render::GLSLVersionNumber(c.text), c.number) << '"' << c.text << '"';
    EXPECT_EQ(render::GLSLVersionSupported(c.text), c.supported) << '"' << c.text << '"';
  }
}

// Without instancing a batch is one instance for every vendor; with it, Nvidia gets 64, and ATI
// and the others get 32.
TEST(StartupRules, BatchSizeByInstancingAndVendor) {
  struct Case {
    int instancing, vendor, size;
  };
  const Case cases[] = {{0, glcaps::kNvidia, 1}, {0, glcaps::kOtherVendor, 1}, {1, glcaps::kNvidia, 64},
                        {1, glcaps::kAti, 32},   {1, glcaps::kOtherVendor, 32}};
  for (const auto& c : cases)
    EXPECT_EQ(render::MaxBatchSize(c.instancing, c.vendor), c.size)
        << "instancing " << c.instancing << ", vendor " << c.vendor;
}

// ---- a started renderer --------------------------------------------------------

class StartedRenderer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_) << "physics or audio library missing";
    ASSERT_EQ(render::RenderStarted(), 1);
  }
  // The window comes first: the world made with it open starts the renderer.
  struct Window {
    Window() { test_support::EnsureWindow(); }
  } window_;
  // Members are built in declaration order, so window_ exists before world_ opens the world, and
  // the renderer starts with that world.
  ScopedWorld world_;
};

TEST_F(StartedRenderer, FlagsFollowTheDriversExtensions) {
  const int instancing = GLExtensionSupported("GL_ARB_draw_instanced");
  EXPECT_EQ(shader_flags::InstancingSupported(), instancing);
  EXPECT_EQ(shader_flags::ShaderModel4(), GLExtensionSupported("GL_EXT_gpu_shader4"));
  EXPECT_EQ(shader_flags::DrawBuffers2(), GLExtensionSupported("GL_EXT_draw_buffers2"));
  EXPECT_EQ(shader_flags::PassSize(), render::MaxBatchSize(instancing, GLVendorId()));
  // The shader model is 4 exactly when GL_EXT_gpu_shader4 is offered, and 3 otherwise.
  EXPECT_EQ(GetShaderModel(), shader_flags::ShaderModel4() ? 4 : 3);
  // Mesa is "another vendor": 32 instances a draw when it can instance.
  if (GLVendorId() == glcaps::kOtherVendor && instancing) {
    EXPECT_EQ(shader_flags::PassSize(), 32);
  }
}

TEST_F(StartedRenderer, QueryBoxKeepsOnlyPositionsAndIndices) {
  TSurface* box = render::QueryBox();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(render::QueryShader(), nullptr);
  EXPECT_EQ(box->CountVertices(), 24);
  EXPECT_EQ(box->CountTriangles(), 12);
  EXPECT_NE(box->vertexarray, nullptr);
  EXPECT_EQ(box->normalarray, nullptr);
  EXPECT_EQ(box->texcoordarray[0], nullptr);
  EXPECT_EQ(box->colorarray, nullptr);
  EXPECT_EQ(box->tangentarray, nullptr);
  EXPECT_EQ(box->binormalarray, nullptr);
  EXPECT_EQ(box->aabb.x0, -0.5f);
  EXPECT_EQ(box->aabb.x1, 0.5f);
  EXPECT_NE(scene::Hooks().view.drawUnitCube, nullptr) << "the scene's unit cube is the query box now";
}

// Samples the unit cube leaves in the whole window, scaled by 2 about the
// origin under a projection whose x runs from -1 to 3 and y from -2 to 2:
// the cube covers a quarter of the window, front and back faces both
// counted. With a clip plane, only eye-space x >= 0 remains.
int CubeSamples(bool clipPlane) {
  engine::SetBuffer(engine::BackBuffer());
  glViewport(0, 0, platform::GraphicsWidth(), platform::GraphicsHeight());
  // Culling and depth testing are off so the hidden back faces add their samples too.
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-1, 3, -2, 2, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // glClipPlane takes the plane into eye space through the modelview that is current when it is
  // called, here the identity, so the plane stays at x >= 0 however the cube is scaled afterwards.
  if (clipPlane) {
    const GLdouble plane[4] = {1, 0, 0, 0};
    glClipPlane(GL_CLIP_PLANE0, plane);
    glEnable(GL_CLIP_PLANE0);
  }
  glScalef(2, 2, 2);
  Ref<TQuery> q = New<TQuery>();
  q->DrawBegin();
  RenderView::DrawUnitCube();
  q->DrawEnd();
  glFinish();
  // The result may lag behind the draw, so up to 1000 more glFinish calls wait for it before it is
  // read.
  for (int i = 0; i < 1000 && !q->Available(); ++i) glFinish();
  EXPECT_EQ(q->Available(), 1);
  const int samples = q->GetResult();
  // The plane is turned off and both matrices are popped, ending in modelview mode.
  glDisable(GL_CLIP_PLANE0);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  return samples;
}

TEST_F(StartedRenderer, UnitCubeIsTheQueryBoxInEyeSpace) {
  const double area = double(platform::GraphicsWidth()) * platform::GraphicsHeight();
  // No program is bound before the draw; the same must hold after it.
  EXPECT_EQ(GetShader(), nullptr);
  // The scaled cube spans x -1..1 of a 4-wide range and y -1..1 of a 4-high range, a quarter of
  // the window, and its two faces give area / 2. With the plane, x 0..1 covers an eighth per face,
  // so area / 4; both checks allow 3 %.
  EXPECT_NEAR(CubeSamples(false), area / 2, area * 0.03);
  EXPECT_EQ(GetShader(), nullptr) << "the program in use before is back";
  // A plane through the eye-space origin halves the box; a program that
  // clipped in clip space would keep nothing of it here.
  EXPECT_NEAR(CubeSamples(true), area / 4, area * 0.03);
}

// ---- switches --------------------------------------------------------------------

struct SwitchCase {
  const char* name;
  int (*set)(int);  // the export
  // Reads the switch back as 0 or 1.
  std::function<int()> get;
};

// DebugSceneGraph's getter is wrapped so its result reads as 0 or 1, like the others.
const SwitchCase kSwitches[] = {
    {"DebugPhysics", DebugPhysics, render::DebugPhysics},
    {"DebugEntities", DebugEntities, render::DebugEntities},
    {"DebugLights", DebugLights, render::DebugLights},
    {"DebugSceneGraph", DebugSceneGraph, [] { return scene::DebugSceneGraph() ? 1 : 0; }},
    {"Wireframe", Wireframe, render::Wireframe},
};

// Every switch starts at 0, and with no current world each setter returns 0 while the getter
// follows it both ways.
TEST(StartupSwitches, DebugSwitchesStartOffAndNeedNoWorld) {
  TWorld::SetCurrent(nullptr);
  for (const auto& s : kSwitches) {
    EXPECT_EQ(s.get(), 0) << s.name << " is off at start";
    EXPECT_EQ(s.set(1), 0) << s.name;
    EXPECT_EQ(s.get(), 1) << s.name;
    EXPECT_EQ(s.set(0), 0) << s.name;
    EXPECT_EQ(s.get(), 0) << s.name;
  }
}

// Before any world, occlusion culling starts at 1, and the export stores the new value and returns
// 0.
TEST(StartupSwitches, OcclusionCullingBeforeAnyWorldIsOnlyStored) {
  TWorld::SetCurrent(nullptr);
  EXPECT_EQ(RenderView::OcclusionCulling(), 1) << "on at start";
  EXPECT_EQ(OcclusionCulling(0), 0);
  EXPECT_EQ(RenderView::OcclusionCulling(), 0);
  EXPECT_EQ(OcclusionCulling(1), 0);
  EXPECT_EQ(RenderView::OcclusionCulling(), 1);
}

// Only a change of value clears queries, and only for entities in the world's queriedentities
// list; other was never added, so its queries stay.
TEST_F(StartedRenderer, OcclusionCullingChangeClearsTheQueriedEntities) {
  Ref<TPivot> queried = New<TPivot>();
  Ref<TPivot> other = New<TPivot>();
  world_.get()->queriedentities->AddLast(queried.get());
  const Object* camera = other.get();  // any key will do
  // Fills slots 0 and 1 of both pivots, so clearing can be checked on each slot and on the entity
  // outside the list.
  auto giveQueries = [&] {
    for (TPivot* e : {queried.get(), other.get()}) {
      e->SetQuery(camera, New<TQuery>().get(), 0);
      e->SetQuery(camera, New<TQuery>().get(), 1);
    }
  };
  giveQueries();

  OcclusionCulling(1);  // unchanged: nothing is cleared
  EXPECT_NE(queried->GetQuery(camera, 0), nullptr);

  OcclusionCulling(0);
  EXPECT_EQ(RenderView::OcclusionCulling(), 0);
  EXPECT_EQ(queried->GetQuery(camera, 0), nullptr);
  EXPECT_EQ(queried->GetQuery(camera, 1), nullptr);
  EXPECT_NE(other->GetQuery(camera, 0), nullptr) << "only the queried list is cleared";

  giveQueries();
  OcclusionCulling(0);
  EXPECT_NE(queried->GetQuery(camera, 0), nullptr) << "the same value twice clears nothing";
  OcclusionCulling(1);
  EXPECT_EQ(queried->GetQuery(camera, 0), nullptr);
  EXPECT_EQ(RenderView::OcclusionCulling(), 1);
}

// Scripts spell the wireframe switch WireFrame, and DoString must return 1 for both scripts. The
// second script puts each switch back to its start value so later tests see the defaults.
TEST_F(StartedRenderer, ScriptsHaveTheSwitchesAndTheShaderModel) {
  script::TLuaState* lua = script::EngineLuaState();
  ASSERT_NE(lua, nullptr) << "world creation makes the script state";
  ASSERT_EQ(lua->DoString("DebugPhysics(1) WireFrame(1) OcclusionCulling(0)\n"
                          "model = GetShaderModel() sm4 = ShaderModel4()"),
            1);
  EXPECT_EQ(render::DebugPhysics(), 1);
  EXPECT_EQ(render::Wireframe(), 1);
  EXPECT_EQ(RenderView::OcclusionCulling(), 0);
  EXPECT_EQ(lua->GetInt("model"), GetShaderModel());
  EXPECT_EQ(lua->GetInt("sm4"), shader_flags::ShaderModel4());
  ASSERT_EQ(lua->DoString("DebugPhysics(0) WireFrame(0) OcclusionCulling(1)"), 1);
  EXPECT_EQ(render::DebugPhysics(), 0);
  EXPECT_EQ(RenderView::OcclusionCulling(), 1);
}

}  // namespace
}  // namespace startup_test
