// Shared pieces of the content tests: where the build put the game's
// archive, the list of the files the game loads, and a fixture that reads
// the archive the way the game does (a window, a world, the archive's
// folder registered for abstract paths and its password set).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/buffer.h"
#include "engine/render/framework.h"
#include "engine/scene/world.h"
#include "support/test_log.h"

namespace content_test {

using engine::Ref;

// The build's run folder and the archive the build made in it.
std::string RunFolder();
std::string BuildPak();
std::string Password();

// One name of the list of game files and the heading it stands under.
struct ListedFile {
  std::string name;
  std::string section;
};
// tools/content/game_files.txt, in file order.
std::vector<ListedFile> GameFiles();

// The entry names of a ZIP archive in archive order, read through the
// engine's archive reader.
std::vector<std::string> ArchiveEntries(const std::string& path);

std::string Lower(std::string s);
std::string Extension(const std::string& name);

// Runs the content tool into a folder; "" when it succeeded, else why not.
std::string RunContentTool(const std::string& runFolder, const std::string& password);

// Reads a whole file; empty when it does not open.
std::vector<std::uint8_t> ReadFile(const std::string& path);

class ContentTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A copy of the build's archive in a folder of the test program's own,
  // registered for abstract paths with its password set (once per process).
  static const std::string& OpenPak();
  // A second copy whose password is never set.
  static const std::string& LockedPak();

  Ref<engine::TWorld> world_;
};

// A content test that draws: a framework without its statistics, drawing
// into a 64 by 48 target, and its main world's ambient light as given.
class FrameContentTest : public ContentTest {
 protected:
  void OpenFrame(const engine::TVec3& ambient);
  void TearDown() override;

  Ref<engine::TFramework> fw_;
  Ref<engine::TBuffer> target_;
};

}  // namespace content_test
