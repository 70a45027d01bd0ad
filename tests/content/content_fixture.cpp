/*
 * Shared helpers for the content tests: paths and the password from build-set constants, the
 * game's file list read into sections, archive entry names, a run of the content tool in a child
 * process, and the fixture classes. ContentTest::SetUp requires the archive the build made, sets
 * up logging, a window and a world, then calls OpenPak. OpenPak copies that archive into a fixture
 * folder once per process, registers the folder as an abstract path and sets the archive's
 * password. LockedPak keeps a second copy with neither. FrameContentTest adds a framework and a
 * small render target, and closes them before the world goes.
 */
#include "content_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/abstract_path.h"
#include "engine/core/log.h"
#include "engine/core/zip_archive.h"
#include "engine/core/zip_stream.h"
#include "support/test_files.h"
#include "support/test_framework.h"
#include "support/test_world.h"

namespace content_test {
namespace fs = std::filesystem;

std::string RunFolder() { return CONTENT_RUN_DIR; }
std::string BuildPak() { return RunFolder() + "/resource.pak"; }
std::string Password() { return CONTENT_PASSWORD; }

std::vector<ListedFile> GameFiles() {
  std::ifstream in(CONTENT_LIST);
  EXPECT_TRUE(in) << "cannot read " << CONTENT_LIST;
  std::vector<ListedFile> files;
  std::string line, section;
  // Trailing spaces and CRs are cut, blank and '#' lines are skipped, and a "[name]" line sets the
  // section of the lines after it, so "[sounds]" then "a.wav" gives {"a.wav", "sounds"}; lines
  // before any header get an empty section.
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    files.push_back({line, section});
  }
  return files;
}

std::vector<std::string> ArchiveEntries(const std::string& path) {
  engine::ZipArchive archive;
  std::vector<std::string> names;
  // An archive that cannot be opened gives an empty list without a failure; only a failed walk of
  // the entries fails the test.
  if (!archive.Open(path)) return names;
  EXPECT_TRUE(
      archive.ForEachEntry([&](std::string_view name, engine::ZipArchive::EntryPos) { names.emplace_back(name); }));
  return names;
}

// Lowercases ASCII letters only and leaves all other bytes as they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Extension(const std::string& name) {
  // Takes the text after the last dot, lowercased: "a.b.DDS" gives "dds", and a name without a dot
  // gives "".
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : Lower(name.substr(dot + 1));
}

std::string RunContentTool(const std::string& runFolder, const std::string& password) {
  std::vector<std::string> args = {CONTENT_TOOL, runFolder,    "--password", password,
                                   "--face",     CONTENT_FACE, "--bold",     CONTENT_BOLD_FACE};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The result is empty on success, or otherwise a message saying how the tool ended.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Its report line is not wanted among the test's output. The engine
    // inside keeps its library-wide objects to the end on purpose.
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(126);
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return "the content tool did not exit";
  if (WEXITSTATUS(status) != 0) return "the content tool exited with " + std::to_string(WEXITSTATUS(status));
  return "";
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace {

std::string CopyPak(const std::string& folderName) {
  const fs::path folder = fs::absolute(test_support::FixtureFolder("content") / folderName);
  fs::create_directories(folder);
  const fs::path copy = folder / "resource.pak";
  fs::copy_file(BuildPak(), copy, fs::copy_options::overwrite_existing);
  return copy.string();
}

}  // namespace

const std::string& ContentTest::OpenPak() {
  // The lambda runs on the first call only, so the copy and the path and password registration
  // happen once per process, and every later call returns the same path.
  static const std::string path = [] {
    const std::string p = CopyPak("open");
    test_support::UseEngineData();
    engine::paths::RegisterAbstractPath(fs::path(p).parent_path().string());
    engine::zip::SetPassword(p, Password());
    return p;
  }();
  return path;
}

const std::string& ContentTest::LockedPak() {
  static const std::string path = CopyPak("locked");
  return path;
}

void ContentTest::SetUp() {
  // A missing archive stops the test before any engine setup.
  ASSERT_TRUE(fs::exists(BuildPak())) << BuildPak() << " is missing: the build makes it (target game_content)";
  engine::log::SetMode(1);
  test_support::UseOwnLog("content");
  test_support::EnsureWindow();
  world_ = test_support::OpenWorld();
  ASSERT_TRUE(world_) << "the physics or audio library did not load";
  OpenPak();
}

void ContentTest::TearDown() {
  test_support::CloseWorld(world_);
  test_support::RemoveOwnLog();
}

void FrameContentTest::OpenFrame(const engine::TVec3& ambient) {
  fw_ = test_support::OpenFramework();
  ASSERT_TRUE(fw_);
  fw_->SetStats(0);
  fw_->main->world->AmbientLight = ambient;
  target_ = test_support::UseFrameTarget(64, 48);
  ASSERT_TRUE(target_);
}

// The framework and target are closed first, then ContentTest::TearDown closes the world and the
// log.
void FrameContentTest::TearDown() {
  test_support::CloseFramework(fw_, target_);
  ContentTest::TearDown();
}

}  // namespace content_test
