// What only a fresh process shows of the render start-up: the first world
// made with a window open starts the renderer once (banner, graphics lines,
// flags, start-up scripts) and a later world adds nothing; the driver's
// extensions and shading-language version as the environment changes them
// before the context exists; and the query shader that does not load.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/abstract_path.h"
#include "engine/core/error.h"
#include "engine/core/startup.h"
#include "engine/material/shader_environment.h"
#include "engine/platform/glcaps.h"
#include "engine/render/buffer.h"
#include "engine/render/render_startup.h"
#include "engine/scene/hooks.h"
#include "engine/scene/world_commands.h"
#include "engine/script/lua_state.h"
#include "include/engine.h"
#include "platform/child.h"
#include "render/startup_fixture.h"
#include "support/test_log.h"

namespace startup_test {
namespace {

using namespace engine;

// The lines the first start-up logs, each once.
const char* const kStartupLines[] = {
    "Thornbeam Engine 2.5",
    "Initializing Renderer...",
    "OpenGL Version: ",
    "GLSL Version: ",
    "Render device: ",
    "Vendor: ",
    "DrawBuffers2 supported: ",
    " texture units supported.",
    "GPU instancing supported: ",
    "Shader model 4.0 supported: ",
    "Conditional render supported: 0",
};

void ExpectEachStartupLineOnce() {
  for (const char* line : kStartupLines) EXPECT_EQ(test_support::LogCount(line), 1) << line;
}

// Child of StartsOnceWithTheFirstWindowedWorld: the application folder is a
// fresh one whose start-up script counts its runs in a global.
TEST(StartupChild, DISABLED_StartsOnce) {
  TempFolder app;
  ASSERT_FALSE(app.Path().empty());
  app.Write("Scripts/start/count.lua", "startupruns = (startupruns or 0) + 1\n");
  ASSERT_EQ(chdir(app.Path().c_str()), 0);
  startup::InitApplication();
  test_support::UseOwnLog("startup");

  {
    // Without a window a world gets the script state and nothing else.
    ScopedWorld headless;
    ASSERT_TRUE(headless);
    ASSERT_NE(script::EngineLuaState(), nullptr);
    EXPECT_EQ(render::RenderStarted(), 0);
    EXPECT_EQ(test_support::LogCount("Thornbeam Engine 2.5"), 0);
    EXPECT_EQ(script::EngineLuaState()->GetInt("startupruns"), 0);
    EXPECT_EQ(shader_flags::PassSize(), 1);
    EXPECT_EQ(scene::Hooks().view.drawUnitCube, nullptr);
  }

  test_support::EnsureWindow();
  {
    ScopedWorld first;
    ASSERT_TRUE(first);
    EXPECT_EQ(render::RenderStarted(), 1);
    ExpectEachStartupLineOnce();
    const int instancing = GLExtensionSupported("GL_ARB_draw_instanced");
    EXPECT_EQ(shader_flags::InstancingSupported(), instancing);
    EXPECT_EQ(shader_flags::ShaderModel4(), GLExtensionSupported("GL_EXT_gpu_shader4"));
    EXPECT_EQ(shader_flags::DrawBuffers2(), GLExtensionSupported("GL_EXT_draw_buffers2"));
    EXPECT_EQ(shader_flags::PassSize(), render::MaxBatchSize(instancing, GLVendorId()));
    EXPECT_EQ(test_support::LogCount("Max batch size: " + std::to_string(shader_flags::PassSize())),
              instancing);
    EXPECT_EQ(script::EngineLuaState()->GetInt("startupruns"), 1);
    EXPECT_EQ(test_support::LogCount("Invoking script " + app.Path() + "/Scripts/start/\"count.lua\"..."), 1);
    EXPECT_NE(render::QueryBox(), nullptr);
    EXPECT_EQ(first.get()->entities->Count(), 0) << "the cube the query box came from is gone";
    EXPECT_EQ(first.get()->meshes->Count(), 0);
    EXPECT_EQ(engine::CurrentBuffer(), engine::BackBuffer());

    // The drawing defaults.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    GLint value = 0;
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CW);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &value);
    EXPECT_EQ(value, GL_GREATER);
    GLfloat ref = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_EQ(ref, 0.5f);
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_FALSE);
    glGetIntegerv(GL_PACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 1);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 1);
  }

  const std::string before = test_support::LogText();
  {
    ScopedWorld second;
    ASSERT_TRUE(second);
  }
  EXPECT_EQ(test_support::LogText(), before) << "a second world logs nothing";
  EXPECT_EQ(script::EngineLuaState()->GetInt("startupruns"), 1) << "nor runs the start-up scripts again";
  test_support::RemoveOwnLog();
  ASSERT_EQ(chdir("/"), 0);  // out of the folder before it goes
}

TEST(Startup, StartsOnceWithTheFirstWindowedWorld) {
  auto r = platform_test::RunChildTest("StartupChild.DISABLED_StartsOnce", {});
  EXPECT_TRUE(platform_test::ChildPassed(r)) << platform_test::Transcript(r);
}

// Child of ShaderModelIsThreeWithoutGpuShader4: the driver hides the
// extension from the context.
TEST(StartupChild, DISABLED_ShaderModelThree) {
  test_support::UseOwnLog("startup-sm3");
  test_support::EnsureWindow();
  ASSERT_EQ(GLExtensionSupported("GL_EXT_gpu_shader4"), 0);
  ASSERT_TRUE(render::GLSLVersionSupported(GLSLVersionString())) << "shading language 1.20 is still there";
  ScopedWorld world;
  ASSERT_TRUE(world);
  EXPECT_EQ(render::RenderStarted(), 1);
  EXPECT_EQ(shader_flags::ShaderModel4(), 0);
  EXPECT_EQ(GetShaderModel(), 3);
  EXPECT_EQ(test_support::LogCount("Shader model 4.0 supported: 0"), 1);
  test_support::RemoveOwnLog();
}

TEST(Startup, ShaderModelIsThreeWithoutGpuShader4) {
  test_support::EnsureWindow();
  ASSERT_EQ(GLExtensionSupported("GL_EXT_gpu_shader4"), 1) << "the driver offers it without the override";
  auto r = platform_test::RunChildTest("StartupChild.DISABLED_ShaderModelThree",
                                       {"MESA_EXTENSION_OVERRIDE=-GL_EXT_gpu_shader4"});
  EXPECT_TRUE(platform_test::ChildPassed(r)) << platform_test::Transcript(r);
}

// Child of AnOldShadingLanguageStopsEveryWorld: the driver is told to offer
// OpenGL 2.1 with shading language 1.10 (Mesa then reports no version at
// all, which reads as 0).
TEST(StartupChild, DISABLED_OldShadingLanguage) {
  test_support::UseOwnLog("startup-glsl");
  test_support::EnsureWindow();
  ASSERT_FALSE(render::GLSLVersionSupported(GLSLVersionString())) << GLSLVersionString();
  test_support::UseEngineData();
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THROW(test_support::OpenWorld(), EngineError) << "attempt " << attempt;
    EXPECT_EQ(render::RenderStarted(), 0) << "start-up is not done while its check fails";
    EXPECT_EQ(TWorld::Current(), nullptr) << "no half-made world is left current";
  }
  EXPECT_EQ(test_support::LogCount("Error: GLSL 1.20 is not supported.  Please update your graphics drivers or "
                                   "replace your hardware."),
            2);
  EXPECT_EQ(render::QueryBox(), nullptr);
  EXPECT_EQ(scene::Hooks().view.drawUnitCube, nullptr) << "the scene keeps its own unit cube";
  test_support::RemoveOwnLog();
}

TEST(Startup, AnOldShadingLanguageStopsEveryWorld) {
  auto r = platform_test::RunChildTest("StartupChild.DISABLED_OldShadingLanguage",
                                       {"MESA_GL_VERSION_OVERRIDE=2.1", "MESA_GLSL_VERSION_OVERRIDE=110"});
  EXPECT_TRUE(platform_test::ChildPassed(r)) << platform_test::Transcript(r);
}

// ---- the query shader that does not load -----------------------------------------

struct QueryShaderCase {
  const char* name;
  const char* source;  // query.vert in a folder registered last; null: none anywhere
};

class FailingQueryShader : public testing::TestWithParam<QueryShaderCase> {};

// Start-up cannot go on without its query shader: the process ends with the
// engine's error status, whoever made the world.
TEST_P(FailingQueryShader, EndsTheProcessWithTheEngineErrorStatus) {
  // Each death runs in a fresh process, where no start-up ran yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder folder;
  const QueryShaderCase& c = GetParam();
  EXPECT_EXIT(
      {
        if (c.source) {
          test_support::UseEngineData();
          folder.Write("query.vert", c.source);
          paths::RegisterAbstractPath(folder.Path());
        }
        test_support::EnsureWindow();
        setenv("ALSOFT_DRIVERS", "null", 1);
        try {
          scene::CreateWorld();
        } catch (...) {
          // Even a caller that catches does not carry on.
        }
        std::exit(0);
      },
      testing::ExitedWithCode(255), "Error: Failed to load occlusion query shader\\.");
}

const QueryShaderCase kQueryShaderCases[] = {
    {"Broken", "void main() { gl_Position = undefined_value; }\n"},
    {"Missing", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Startup, FailingQueryShader, testing::ValuesIn(kQueryShaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace startup_test
