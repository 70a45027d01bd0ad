// Start-up scripts ("Scripts/start" below the application folder) run while
// the host's first world is being made. Scripts that make worlds, frameworks
// and scenes of their own and collect, or that run themselves again, leave
// the host's world whole and current, and the program ends normally.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/demohost/host_binding.h"

namespace {

namespace fs = std::filesystem;

struct StartupCase {
  const char* name;
  const char* script;
  const char* other = nullptr;  // a second start-up script, when there is one
};

// Each script says how far it came in the engine global "startup". Scripts
// that run themselves, or each other, nest until the bound on script nesting
// and end there with a script error.
const StartupCase kCases[] = {
    {"WorldThenCollect", "local w = CreateWorld(); GCCollect()\nSetGlobalString('startup', 'done')\n"},
    {"FrameworkThenScene",
     "local fw = CreateFramework()\n"
     "local scene = LoadScene('startup.zne')\n"
     "SetGlobalString('startup', scene and 'done' or 'no scene')\n"},
    {"RunsItself", "SetGlobalString('startup', 'done')\nRunScript('Scripts/start/make.lua')\n"},
    {"DofilesItself", "SetGlobalString('startup', 'done')\ndofile('Scripts/start/make.lua')\n"},
    {"TwoRunEachOther", "SetGlobalString('startup', 'done')\nRunScript('Scripts/start/other.lua')\n",
     "RunScript('Scripts/start/make.lua')\n"},
};

// What the host makes first: a world, or a framework (as the game does).
enum class Host { kWorld, kFramework };

// The child: the library is bound with the application folder current, a
// small window opens, the host's world or framework is made (running the
// start-up script), a frame is drawn and the engine ends. The exit status
// is 0 when every step answered as it should.
[[noreturn]] void RunHost(const std::string& folder, Host kind) {
  if (chdir(folder.c_str()) != 0) _exit(2);
  setenv("ALSOFT_DRIVERS", "null", 1);
  host::Engine e;
  if (!host::Bind(e, ENGINE_LIBRARY_PATH)) _exit(3);
  e.RegisterAbstractPath(ENGINE_DATA_DIR);
  if (e.Graphics(64, 48, 0, 0, 10) != 1) _exit(4);
  void* framework = nullptr;
  void* world = nullptr;
  if (kind == Host::kFramework) {
    framework = e.CreateFramework();
    if (!framework) _exit(5);
    world = e.GetLayerWorld(e.GetFrameworkLayer(0));
  } else {
    world = e.CreateWorld();
  }
  const char* ran = e.GetGlobalString("startup");
  if (!ran || std::string(ran) != "done") _exit(6);
  if (!world || e.CurrentWorld() != world) _exit(7);
  // The host's world takes entities and draws.
  if (!e.CreateCube(nullptr)) _exit(8);
  e.GCCollect();
  if (kind == Host::kFramework) {
    e.UpdateFramework();
    e.RenderFramework();
    e.FreeFramework(framework);
  } else {
    const float red[4] = {1, 0, 0, 1};
    e.CameraClearColor(e.CreateCamera(nullptr), red);
    e.UpdateWorld(1);
    e.RenderWorld(0);
  }
  e.EndRender();
  _exit(0);
}

class StartupScript : public testing::TestWithParam<StartupCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/startup_script_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    fs::create_directories(fs::path(folder_) / "Scripts" / "start");
    std::ofstream(fs::path(folder_) / "Scripts" / "start" / "make.lua") << GetParam().script;
    if (GetParam().other) std::ofstream(fs::path(folder_) / "Scripts" / "start" / "other.lua") << GetParam().other;
    std::ofstream(fs::path(folder_) / "startup.zne") << "ZNE_1_0\ngroup {\n}\n";
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string folder_;
};

TEST_P(StartupScript, TheHostsWorldGoesOnAndTheProgramEndsNormally) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunHost(folder_, Host::kWorld), testing::ExitedWithCode(0), "");
}

TEST_P(StartupScript, TheHostsFrameworkGoesOnAndTheProgramEndsNormally) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunHost(folder_, Host::kFramework), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Host, StartupScript, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
