// The content tool: two runs give the same bytes (and the bytes the build
// put in its run folder), the override folder is made empty, wrong
// arguments are refused, and another ZIP reader accepts the archive.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "content_fixture.h"
#include "support/test_files.h"

namespace content_test {
namespace {

namespace fs = std::filesystem;

// Runs a program (looked up on PATH) with its output thrown away; its exit
// status, or -1 when it did not exit.
int RunProgram(const std::vector<std::string>& args) {
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr) ||
        !std::freopen("/dev/null", "r", stdin))
      ::_exit(126);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ContentTool, TwoRunsGiveTheSameBytes) {
  const fs::path base = test_support::FixtureFolder("contenttool");
  const std::string first = (base / "first").string(), second = (base / "second").string();
  ASSERT_EQ(RunContentTool(first, Password()), "");
  ASSERT_EQ(RunContentTool(second, Password()), "");
  const auto a = ReadFile(first + "/resource.pak"), b = ReadFile(second + "/resource.pak");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b) << "the two archives differ";
  EXPECT_TRUE(a == ReadFile(BuildPak())) << "the build's archive differs from a fresh one";
  for (const std::string& run : {first, second}) {
    EXPECT_TRUE(fs::is_directory(run + "/resource")) << run;
    EXPECT_TRUE(fs::is_empty(run + "/resource")) << run;
    // Only the archive and the override folder: the tool's working files
    // are gone.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(run)) ++entries;
    EXPECT_EQ(entries, 2) << run;
  }
}

TEST(ContentTool, RefusesWrongArguments) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"out", "--password"},
        std::vector<std::string>{"out", "--colour", "red"}}) {
    std::vector<std::string> all = {CONTENT_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_EQ(RunProgram(all), 2) << args.size() << " arguments";
  }
}

// Info-ZIP's unzip, a reader of its own, tests every entry's CRC with the
// password and refuses a wrong one: the archive is a plain ZIP, not one
// only the engine's reader agrees with.
TEST(ContentTool, UnzipTestsTheArchiveWithThePassword) {
  EXPECT_EQ(RunProgram({"unzip", "-tqq", "-P", Password(), BuildPak()}), 0);
  // 82: no file could be decrypted.
  EXPECT_EQ(RunProgram({"unzip", "-tqq", "-P", Password() + "x", BuildPak()}), 82);
}

}  // namespace
}  // namespace content_test
