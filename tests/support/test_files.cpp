/*
 * Hands out per-process fixture folder paths and records each one in a process-wide set, which a
 * googletest global environment deletes recursively after the last test. It also reads whole files
 * and runs the external zip program in a child process. FixtureFolder only names and records a
 * folder, so creating it is left to the caller.
 */
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace test_support {

namespace {

// The set is allocated with new and never deleted, so it is still alive when the environment's
// TearDown runs at the end of the test program.
std::set<fs::path>& Folders() {
  static auto* folders = new std::set<fs::path>;
  return *folders;
}

class RemoveFixtureFolders : public testing::Environment {
 public:
  void TearDown() override {
    std::error_code ignored;
    // The error code absorbs failures, so a folder that was handed out but never created does not
    // throw.
    for (const fs::path& folder : Folders()) fs::remove_all(folder, ignored);
  }
};
// Registering during static initialisation makes googletest call TearDown once, after all tests
// have run.
[[maybe_unused]] testing::Environment* const kRemoveFixtureFolders =
    testing::AddGlobalTestEnvironment(new RemoveFixtureFolders);

}  // namespace

fs::path FixtureFolder(const std::string& prefix) {
  // With prefix "surf" in process 4242 the path is "<cwd>/surf-4242"; repeated calls insert the
  // same path once.
  fs::path folder = fs::current_path() / (prefix + "-" + std::to_string(getpid()));
  Folders().insert(folder);
  return folder;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Zip(const fs::path& dir, const std::string& archive, std::vector<std::string> files) {
  std::vector<std::string> args = {"zip", "-q", "-X", archive};
  args.insert(args.end(), files.begin(), files.end());
  std::vector<char*> argv;
  // execvp needs a null-terminated array of mutable char pointers, and args is not resized after
  // this point.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A failed chdir exits with 126 and a failed exec with 127, so either makes the parent return
    // false.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execvp("zip", argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal also counts as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace test_support
