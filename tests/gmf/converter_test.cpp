// The converter step: stand-in "modelconv" and "sceneconv" programs (shell
// scripts written by the tests into a folder that takes the place of the
// engine's folder in the program search, and comes first on PATH) turn FBX
// and COLLADA files into GMF; the newer-file rule skips them; a failed or
// missing converter loses no file; archive paths are never converted. The
// real converters are tested in tests/convert.
#include "gmf_fixture.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/core/abstract_path.h"
#include "engine/mesh/mesh_loading.h"
#include "engine/mesh/model_converter.h"
#include "engine/platform/test_seams.h"

namespace gmf_test {
namespace {

namespace fs = std::filesystem;

class ConverterTest : public GMFTest {
 protected:
  void SetUp() override {
    GMFTest::SetUp();
    bin_ = Path("bin");
    fs::create_directory(bin_);
    const char* path = getenv("PATH");
    oldPath_ = path ? path : "";
    setenv("PATH", (bin_ + ":" + oldPath_).c_str(), 1);
    // The real converters sit in the engine's folder, which is searched
    // before PATH: the stand-ins' folder takes its place.
    setenv(platform::kProgramDirVariable, bin_.c_str(), 1);
    template_ = Write("template.gmf.bin", SampleFile());
    WriteText("runs.txt", "");
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    unsetenv(platform::kProgramDirVariable);
    GMFTest::TearDown();
  }

  // A converter script; every run also appends its arguments to a log file.
  void Script(const std::string& name, const std::string& body) {
    const std::string file = bin_ + "/" + name;
    std::ofstream(file) << "#!/bin/sh\necho \"$@\" >> '" << Path("runs.txt") << "'\n" << body;
    chmod(file.c_str(), 0755);
  }
  // modelconv writing the template beside its argument.
  void GoodModelconv() {
    Script("modelconv", "echo \"modelconv read $1\"\necho 'modelconv note' >&2\ncp '" + template_ +
                            "' \"${1%.*}.gmf\"\n");
  }
  int Runs() const {
    std::ifstream f(Path("runs.txt"));
    int n = 0;
    for (std::string line; std::getline(f, line);) ++n;
    return n;
  }
  // Sets a file's modification time, in seconds from now.
  void Age(const std::string& file, int seconds) {
    fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
  }
  static std::string Contents(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  int FilesInFolder() const {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_)) ++n;
    return n;
  }

  std::string bin_, oldPath_, template_;
};

TEST_F(ConverterTest, FBXBecomesGMFBesideIt) {
  GoodModelconv();
  const std::string fbx = WriteText("Ship Model.FBX", "fbx");
  Ref<TMesh> m = LoadMesh(fbx, nullptr, 0);
  ASSERT_TRUE(m) << LogText();
  EXPECT_EQ(LogCount("Converting mesh \"" + paths::AbstractPath(fbx) + "\"..."), 1);
  EXPECT_EQ(LogCount("modelconv read " + fbx), 1);  // the real name, as one argument
  EXPECT_EQ(LogCount("modelconv note"), 1);
  EXPECT_TRUE(fs::is_regular_file(Path("Ship Model.gmf")));
  EXPECT_EQ(MeshName(*m), paths::AbstractPath(Path("ship model.gmf")));
  EXPECT_EQ(m->CountChildren(), 2);
  m->Free();
}

TEST_F(ConverterTest, NewerGMFIsUsedWithoutConverting) {
  GoodModelconv();
  const std::string fbx = WriteText("model.fbx", "fbx");
  Write("model.gmf", SampleFile());
  Age(fbx, -100);
  EXPECT_TRUE(LoadMesh(fbx, nullptr, kLoadMeshUnique));
  EXPECT_EQ(LogCount("Converted GMF file is newer than source file.  No conversion will be performed."), 1);
  EXPECT_EQ(LogCount("Converting mesh"), 0);
  EXPECT_EQ(Runs(), 0);
}

TEST_F(ConverterTest, FailedOrMissingConverterKeepsTheOlderGMF) {
  const std::string fbx = WriteText("model.fbx", "fbx");
  const std::string gmf = Write("model.gmf", SampleFile());
  Age(gmf, -100);
  const std::string old = Contents(gmf);
  const int files = FilesInFolder();

  Script("modelconv", "echo 'cannot read this' >&2\nexit 1\n");
  EXPECT_FALSE(LoadMesh(fbx, nullptr, 0));
  EXPECT_EQ(Runs(), 1);
  EXPECT_EQ(LogCount("cannot read this"), 1);
  EXPECT_EQ(LogCount("Warning: Failed to convert \"" + paths::AbstractPath(fbx) + "\"."), 1);
  EXPECT_EQ(Contents(gmf), old);
  EXPECT_EQ(FilesInFolder(), files);

  fs::remove(bin_ + "/modelconv");
  setenv("PATH", bin_.c_str(), 1);  // nowhere else to look
  EXPECT_FALSE(LoadMesh(fbx, nullptr, 0));
  EXPECT_EQ(LogCount("Warning: modelconv not found."), 1);
  EXPECT_EQ(Contents(gmf), old);
  EXPECT_EQ(FilesInFolder(), files);
}

TEST_F(ConverterTest, ColladaGoesThroughFBX) {
  GoodModelconv();
  Script("sceneconv", "echo \"sceneconv $3\"\ncp \"$1\" \"$2\"\n");
  const std::string dae = WriteText("scene.dae", "dae");
  Ref<TMesh> m = LoadMesh(dae, nullptr, 0);
  ASSERT_TRUE(m) << LogText();
  const std::string log = LogText();
  const auto daeLine = log.find("Converting mesh \"" + paths::AbstractPath(dae) + "\"...");
  const auto fbxLine = log.find("Converting mesh \"" + paths::AbstractPath(Path("scene.fbx")) + "\"...");
  ASSERT_NE(daeLine, std::string::npos);
  ASSERT_NE(fbxLine, std::string::npos);
  EXPECT_LT(daeLine, fbxLine);
  EXPECT_EQ(LogCount("sceneconv 0"), 1);
  EXPECT_EQ(Contents(Path("runs.txt")), dae + " " + Path("scene.fbx") + " 0\n" + Path("scene.fbx") + "\n");
  m->Free();
}

TEST_F(ConverterTest, ArchivePathsAreNeverConverted) {
  GoodModelconv();
  const std::string url = "zip::" + Path("models.pak") + "//ship.fbx";
  EXPECT_FALSE(LoadMesh(url, nullptr, 0));
  EXPECT_EQ(Runs(), 0);
  EXPECT_EQ(LogCount("a file inside an archive cannot be converted."), 1);
}

// A relative name starting with a dash reaches the converter as a path, not
// as an option.
TEST_F(ConverterTest, DashedNamesStayPaths) {
  GoodModelconv();
  // Relative to the test's working folder, where the log is written too.
  std::ofstream("-dashtest-ship.fbx") << "fbx";
  const int converted = ConvertFBXToGMF("-dashtest-ship.fbx");
  const bool written = fs::is_regular_file("-dashtest-ship.gmf");
  fs::remove("-dashtest-ship.fbx");
  fs::remove("-dashtest-ship.gmf");
  EXPECT_EQ(converted, 1) << LogText();
  EXPECT_EQ(LogCount("modelconv read ./-dashtest-ship.fbx"), 1);
  EXPECT_TRUE(written);
}

}  // namespace
}  // namespace gmf_test
