// Helpers of the render start-up tests: a folder of their own under the
// system's temporary folder, and a world that is freed with the test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene/world.h"
#include "support/test_world.h"

namespace startup_test {

// A new empty folder, removed with everything in it at the end of its scope.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "startup-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Writes a text file below the folder, making the folders on the way.
  std::string Write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path file = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }

 private:
  std::string path_;
};

// A world of one test, made as a host makes one and freed at the end.
class ScopedWorld {
 public:
  ScopedWorld() : world_(test_support::OpenWorld()) {}
  ~ScopedWorld() { test_support::CloseWorld(world_); }
  ScopedWorld(const ScopedWorld&) = delete;
  ScopedWorld& operator=(const ScopedWorld&) = delete;

  engine::TWorld* get() const { return world_.get(); }
  explicit operator bool() const { return world_ != nullptr; }

 private:
  engine::Ref<engine::TWorld> world_;
};

}  // namespace startup_test
