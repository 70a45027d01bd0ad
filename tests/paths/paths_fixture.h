// Fixtures of the path tests: a temporary folder tree removed at the end,
// and ZIP archives made in it with the `zip` program.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/file_lookup.h"
#include "engine/core/stream.h"

namespace paths_test {

namespace fs = std::filesystem;

class TempTree {
 public:
  TempTree() {
    std::string pattern = (fs::temp_directory_path() / "pathtest-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~TempTree() {
    std::error_code ec;
    fs::remove_all(root_, ec);  // does not follow links
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& Root() const { return root_; }
  std::string operator/(const std::string& rel) const { return root_ + "/" + rel; }

  // Writes a file (folders made as needed) and returns its path.
  std::string Write(const std::string& rel, const std::string& bytes) const {
    const std::string path = *this / rel;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Runs `zip` in folder `dir` (relative to the root) with the arguments
  // given, e.g. {"-r", "../data.pak", "tex"}; fails the test when it fails.
  void Zip(const std::string& dir, std::vector<std::string> args) const {
    args.insert(args.begin(), {"zip", "-q", "-X"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string cwd = *this / dir;
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::execvp("zip", argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "zip failed in " << cwd;
  }

 private:
  std::string root_;
};

// Everything a stream for `path` reads, or "<none>" when it does not open.
inline std::string ReadAllText(const std::string& path) {
  auto s = engine::streams::OpenRead(path);
  if (!s) return "<none>";
  auto bytes = s->ReadAll();
  s->Close();
  return std::string(bytes.begin(), bytes.end());
}

inline std::string Lower(const std::string& s) { return engine::files::Lower(s); }

}  // namespace paths_test
