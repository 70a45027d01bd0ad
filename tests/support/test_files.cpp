#include "support/test_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace test_support {

namespace {

std::set<fs::path>& Folders() {
  static auto* folders = new std::set<fs::path>;
  return *folders;
}

class RemoveFixtureFolders : public testing::Environment {
 public:
  void TearDown() override {
    std::error_code ignored;
    for (const fs::path& folder : Folders()) fs::remove_all(folder, ignored);
  }
};
[[maybe_unused]] testing::Environment* const kRemoveFixtureFolders =
    testing::AddGlobalTestEnvironment(new RemoveFixtureFolders);

}  // namespace

fs::path FixtureFolder(const std::string& prefix) {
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

}  // namespace test_support
