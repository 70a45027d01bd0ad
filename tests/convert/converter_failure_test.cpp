// Inputs the converters cannot take: each fails with a line that says why,
// the engine's load fails, and no output file (nor a part of one) is left.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "convert_fixture.h"
#include "engine/core/abstract_path.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_loading.h"
#include "engine/platform/process.h"

namespace convert_test {
namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

using ConverterFailure = ConvertTest;

TEST_F(ConverterFailure, DamagedSourcesLeaveNoOutput) {
  const std::string fbx = Contents(Export(*CubeScene(), kFBX, "good"));
  const std::string dae = Contents(Export(*CubeScene(), kCollada, "good"));
  ASSERT_GT(fbx.size(), 1000u);
  ASSERT_GT(dae.size(), 1000u);
  std::string garbled = fbx;
  for (std::size_t i = garbled.size() / 2; i < garbled.size() / 2 + 64; i += 2) garbled.replace(i, 2, "}{");
  struct Case {
    const char* file;
    std::string bytes;
    const char* says;  // the converter's line in the log
  } cases[] = {
      {"cut.fbx", fbx.substr(0, fbx.size() / 2), "modelconv: cannot read FBX file"},
      {"garbled.fbx", garbled, "modelconv: cannot read FBX file"},
      {"text.fbx", "these are not the bytes of a model\n", "is not an FBX file"},
      {"empty.fbx", "", "is not an FBX file"},
      {"cut.dae", dae.substr(0, dae.size() / 2), "sceneconv: cannot read COLLADA file"},
      {"text.dae", "<html>no scene</html>\n", "is not a COLLADA file"},
  };
  fs::remove(Path("good.fbx"));
  fs::remove(Path("good.dae"));
  std::vector<std::string> sources;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = WriteText(c.file, c.bytes);
    sources.push_back(c.file);
    const int before = LogCount(c.says);
    EXPECT_FALSE(LoadMesh(path, nullptr, 0));
    EXPECT_EQ(LogCount(c.says), before + 1) << LogText();
    EXPECT_EQ(LogCount("Warning: Failed to convert \"" + paths::AbstractPath(path) + "\"."), 1);
  }
  // Nothing but the sources: no GMF file, no FBX file from a COLLADA one,
  // no temporary file.
  std::sort(sources.begin(), sources.end());
  EXPECT_EQ(Files(), sources);
}

// The programs on their own: wrong arguments give the usage line and status
// 2, a missing source its reason and status 1.
TEST_F(ConverterFailure, ArgumentsAndMissingFiles) {
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    int status;
    std::string says;
  } cases[] = {
      {"modelconv", {}, 2, "usage: modelconv <model.fbx> [<model.gmf>]"},
      {"modelconv", {"a.fbx", "a.gmf", "extra"}, 2, "usage: modelconv"},
      {"sceneconv", {"a.dae"}, 2, "usage: sceneconv <scene.dae> <scene.fbx> [<flags>]"},
      {"sceneconv", {"a.dae", "a.fbx", "fast"}, 2, "usage: sceneconv"},
      {"modelconv", {Path("missing.fbx")}, 1, "modelconv: cannot open \"" + Path("missing.fbx") + "\": No such file"},
      {"sceneconv",
       {Path("missing.dae"), Path("missing.fbx"), "0"},
       1,
       "sceneconv: cannot open \"" + Path("missing.dae") + "\": No such file"},
      {"modelconv", {folder_}, 1, "is not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " with " + std::to_string(c.arguments.size()) + " arguments");
    const platform::ProcessResult r = platform::RunProcess(c.program, c.arguments);
    ASSERT_TRUE(r.started) << r.failure;
    EXPECT_EQ(r.exitCode, c.status);
    EXPECT_TRUE(r.output.empty());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find(c.says), std::string::npos) << r.errors[0];
  }
  EXPECT_TRUE(Files().empty());
}

// A conversion that fails replaces nothing: an earlier GMF file beside the
// source is kept as it was.
TEST_F(ConverterFailure, FailedConversionKeepsTheEarlierOutput) {
  const std::string source = Export(*CubeScene(), kFBX, "crate");
  ASSERT_EQ(platform::RunProcess("modelconv", {source}).exitCode, 0);
  const std::string converted = Contents(Path("crate.gmf"));
  ASSERT_FALSE(converted.empty());
  WriteText("crate.fbx", Contents(source).substr(0, 2000));
  const platform::ProcessResult r = platform::RunProcess("modelconv", {source});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Contents(Path("crate.gmf")), converted);
  EXPECT_EQ(Files(), (std::vector<std::string>{"crate.fbx", "crate.gmf"}));
}

}  // namespace
}  // namespace convert_test
