/*
 * Tests the application log. Each line goes to stdout ending in "\n" and to Engine.log ending in
 * "\r\n". Flag bit 1 adds "Warning: ", and bit 2 adds "Error: " and throws EngineError. Mode 0
 * silences both outputs, and a log file that cannot be opened leaves console output working. The
 * fixture moves each test into its own temporary folder and resets the file and mode before and
 * after, so no test sees another's log.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/error.h"
#include "engine/core/log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh folder, where the log file is created.
class Log : public testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    // The pid and test name make the folder unique per process and per test.
    dir_ = fs::temp_directory_path() / ("logtest-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    // Runs after the folder change, so the log file state left by an earlier test is reset before
    // this test writes anything.
    log::ResetFile();
    log::SetMode(1);
  }
  void TearDown() override {
    log::ResetFile();
    log::SetMode(1);
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static std::string FileText() {
    std::ifstream f("Engine.log", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  fs::path old_, dir_;
};

}  // namespace

TEST_F(Log, LinesGoToConsoleAndFileWithPrefixes) {
  struct Case {
    int flags;
    const char* line;
  };
  const Case cases[] = {
      {0, "hello"},
      {1, "Warning: hello"},
      {2, "Error: hello"},
      {3, "Error: Warning: hello"},
  };
  std::string expectedFile, expectedConsole;
  testing::internal::CaptureStdout();
  // With both bits set, "Error: " comes before "Warning: ". A case that throws still writes its
  // line to both outputs first, so every case adds to both expected texts.
  for (const Case& c : cases) {
    if (c.flags & 2)
      EXPECT_THROW(log::AppLog("hello", c.flags), EngineError);
    else
      log::AppLog("hello", c.flags);
    expectedFile += std::string(c.line) + "\r\n";
    expectedConsole += std::string(c.line) + "\n";
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expectedConsole);
  // The file may be buffered, so it is flushed before it is read back.
  log::Flush();
  EXPECT_EQ(FileText(), expectedFile);
}

TEST_F(Log, ErrorRaisesThePrefixedText) {
  testing::internal::CaptureStdout();
  try {
    log::AppLog("bad thing", 2);
    FAIL() << "no error raised";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Error: bad thing");
  }
  testing::internal::GetCapturedStdout();
}

TEST_F(Log, ModeZeroWritesNowhereAndCreatesNoFile) {
  log::SetMode(0);
  testing::internal::CaptureStdout();
  log::Print("silent");
  log::AppLog("silent", 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(fs::exists("Engine.log"));
}

TEST_F(Log, UnwritableLogFileLeavesConsoleOnlyLogging) {
  fs::create_directory("Engine.log");  // the name is taken by a folder
  testing::internal::CaptureStdout();
  log::Print("one");
  log::Print("two");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "one\ntwo\n");
  EXPECT_TRUE(fs::is_directory("Engine.log"));
}

TEST_F(Log, BytesAboveAsciiPassUnchanged) {
  testing::internal::CaptureStdout();
  log::Print("Gr\xfc\xdf" "e");
  testing::internal::GetCapturedStdout();
  log::Flush();
  EXPECT_EQ(FileText(), "Gr\xfc\xdf" "e\r\n");
}

TEST(LogFileName, DerivedFromTheApplicationFileWithEitherSeparator) {
  // Only the last path component counts, with either "/" or "\" as separator. Everything from its
  // first dot is replaced, so "Engine.v2.exe" gives "Engine.log", and a bare "Engine" just gains
  // ".log".
  EXPECT_EQ(log::FileNameFor("/home/me/game\\Engine.exe"), "Engine.log");
  EXPECT_EQ(log::FileNameFor("C:\\games\\Engine.exe"), "Engine.log");
  EXPECT_EQ(log::FileNameFor("/opt/app/Engine.v2.exe"), "Engine.log");
  EXPECT_EQ(log::FileNameFor("Engine"), "Engine.log");
}
