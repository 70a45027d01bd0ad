// The loaders given a named pipe (a file that is not a regular file) fail
// cleanly at once instead of waiting for a writer for ever: meshes, models,
// shapes, shaders, sounds, textures, materials and scenes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include "engine/audio/sound.h"
#include "engine/audio/sound_reference.h"
#include "engine/material/material_commands.h"
#include "engine/material/shader_commands.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_loading.h"
#include "engine/physics/shape.h"
#include "engine/scenefile/scene_commands.h"
#include "engine/texture/texture_commands.h"
#include "model_fixture.h"
#include "support/test_log.h"

namespace model_test {
namespace {

class NamedPipeLoadingTest : public ModelTest {
 protected:
  // A named pipe in the test's folder under that name.
  std::string Pipe(const std::string& name) {
    const std::string path = Path(name);
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    return path;
  }
  // True when `load` came back within a few seconds; otherwise the pipe is
  // opened from this side so that the blocked load returns.
  static bool ReturnsPromptly(const std::string& pipe, const std::function<bool()>& load, bool& loaded) {
    auto done = std::async(std::launch::async, load);
    const bool prompt = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!prompt) {
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    loaded = done.get();
    return prompt;
  }
};

TEST_F(NamedPipeLoadingTest, EveryLoaderFailsAtOnce) {
  test_support::EnsureWindow();
  struct Case {
    const char* file;
    std::function<bool(const std::string&)> load;
  } cases[] = {
      {"pipe.gmf", [](const std::string& p) { return bool(LoadMesh(p, nullptr, kLoadMeshUnique)); }},
      {"model.gmf", [](const std::string& p) { return bool(LoadModel(p, nullptr, nullptr)); }},
      {"shape.phy", [](const std::string& p) { return bool(LoadShape(p)); }},
      {"shader.vert", [](const std::string& p) { return bool(LoadShader(p, p, "", 120)); }},
      {"sound.wav", [](const std::string& p) { return bool(audio::LoadSound(p)); }},
      {"sound.ogg", [](const std::string& p) { return bool(audio::LoadSound(p)); }},
      {"texture.dds", [](const std::string& p) { return bool(LoadTexture(p, 0)); }},
      {"material.mat", [](const std::string& p) { return bool(LoadMaterial(p, 0)); }},
      {"scene.zne", [](const std::string& p) { return bool(LoadScene(p)); }},
  };
  for (const Case& c : cases) {
    const std::string pipe = Pipe(c.file);
    bool loaded = true;
    EXPECT_TRUE(ReturnsPromptly(pipe, [&] { return c.load(pipe); }, loaded)) << c.file << " blocked";
    EXPECT_FALSE(loaded) << c.file;
  }
}

}  // namespace
}  // namespace model_test
