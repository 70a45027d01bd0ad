// The glue generator (tools/luaglue): its output is the same bytes every
// time and is what the build compiled, and a mark it cannot read stops it
// with the place of the mark. (tests/glue_marks sees every kind of mark
// working.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/process.h"
#include "support/test_files.h"

using namespace engine;
namespace fs = std::filesystem;
using test_support::ReadFile;

namespace {

std::vector<std::string> Layers() {
  std::vector<std::string> out;
  std::istringstream in(GLUE_LAYERS);
  for (std::string l; std::getline(in, l, ',');) out.push_back(l);
  return out;
}

// Runs the generator as the build does, into a new folder.
fs::path Generate(const std::string& name) {
  const fs::path out = fs::temp_directory_path() / ("luaglue_test_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(out);
  const auto r = platform::RunProcess(GLUE_GENERATOR, {"--source", GLUE_SOURCE, "--out", out.string(), "--layers",
                                                       GLUE_LAYERS});
  EXPECT_TRUE(r.started) << r.failure;
  EXPECT_EQ(r.exitCode, 0) << (r.errors.empty() ? "" : r.errors.front());
  return out;
}

TEST(GlueGenerator, WritesTheSameBytesEveryTimeAndWhatTheBuildCompiled) {
  const fs::path first = Generate("first"), second = Generate("second");
  std::vector<std::string> units;
  for (const std::string& l : Layers()) units.push_back("glue_" + l + ".cpp");
  units.push_back("glue_table.cpp");
  for (const std::string& u : units) {
    SCOPED_TRACE(u);
    const std::string text = ReadFile(first / u);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, ReadFile(second / u));
    EXPECT_EQ(text, ReadFile(fs::path(GLUE_UNITS) / u));
  }
  fs::remove_all(first);
  fs::remove_all(second);
}

TEST(GlueGenerator, RefusesAMarkItCannotRead) {
  const fs::path src = fs::temp_directory_path() / ("luaglue_bad_" + std::to_string(::getpid()));
  fs::create_directories(src / "engine" / "bad");
  std::ofstream(src / "engine" / "bad" / "bad.h") << "namespace engine {\n//@lua class\nclass TBad {\n"
                                                     "  //@lua int Broken(quaternion q)\n};\n}  // namespace engine\n";
  const auto r = platform::RunProcess(GLUE_GENERATOR, {"--source", src.string(), "--out", (src / "out").string(),
                                                       "--layers", "bad"});
  EXPECT_EQ(r.exitCode, 1);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_NE(r.errors.front().find("engine/bad/bad.h:4"), std::string::npos) << r.errors.front();
  fs::remove_all(src);
}

}  // namespace
