// Platform services: child processes, dynamic libraries, the message box,
// web addresses without a display, and the clock's fixed step.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/clock.h"
#include "engine/platform/dynlib.h"
#include "engine/platform/graphics.h"
#include "engine/platform/message_box.h"
#include "engine/platform/process.h"
#include "engine/platform/test_seams.h"
#include "include/engine.h"

using namespace engine::platform;
namespace fs = std::filesystem;

TEST(Process, RunsAnArgumentVectorAndCollectsLines) {
  // Shell characters in an argument reach the child untouched.
  auto r = RunProcess("printf", {"%s|\\n", "one two", "$(echo no); rm -rf x", "last"});
  ASSERT_TRUE(r.started) << r.failure;
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, (std::vector<std::string>{"one two|", "$(echo no); rm -rf x|", "last|"}));
  EXPECT_TRUE(r.errors.empty());
}

TEST(Process, ReadsBothPipesAndTheExitStatus) {
  // ls of one folder that exists and one that does not: a line on each
  // stream and a failure status.
  auto r = RunProcess("ls", {"-d", "/", "/no/such/folder"});
  ASSERT_TRUE(r.started);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_EQ(r.output, (std::vector<std::string>{"/"}));
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].find("/no/such/folder"), std::string::npos);
}

TEST(Process, ManyLinesDoNotStallAndEnvironmentIsPassed) {
  auto r = RunProcess("seq", {"1", "100000"});
  ASSERT_TRUE(r.started);
  ASSERT_EQ(r.output.size(), 100000u);
  EXPECT_EQ(r.output.back(), "100000");

  ProcessOptions o;
  o.environment = {"THORNBEAM_PROBE=a b;c", "HOME=/elsewhere", "PATH"};
  r = RunProcess("printenv", {"THORNBEAM_PROBE", "HOME"}, o);
  EXPECT_EQ(r.output, (std::vector<std::string>{"a b;c", "/elsewhere"}));
  r = RunProcess("printenv", {"PATH"}, o);  // removed
  EXPECT_TRUE(r.output.empty());
  EXPECT_NE(r.exitCode, 0);
}

TEST(Process, MissingProgramAndTimeout) {
  auto r = RunProcess("no-such-program-here", {});
  EXPECT_FALSE(r.started);
  EXPECT_NE(r.failure.find("no-such-program-here"), std::string::npos);
  EXPECT_EQ(FindProgram("no-such-program-here"), "");
  EXPECT_NE(FindProgram("ls"), "");

  ProcessOptions o;
  o.timeoutMs = 50;
  r = RunProcess("sleep", {"10"}, o);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.timedOut);
  EXPECT_LT(r.exitCode, 0);
}

// A bare program name is looked for beside the engine first; the program
// folder seam takes that folder's place, and PATH still follows.
TEST(Process, ProgramFolderSeamReplacesTheEngineFolder) {
  const std::string name = "thornbeam_probe_program_" + std::to_string(getpid());
  const fs::path own = fs::path(EngineFolder()) / name;
  const fs::path other = fs::temp_directory_path() / (name + "_folder");
  const fs::path empty = fs::temp_directory_path() / (name + "_empty");
  fs::create_directories(other);
  fs::create_directories(empty);
  for (const fs::path& file : {own, other / name}) {
    std::ofstream(file) << "#!/bin/sh\n";
    fs::permissions(file, fs::perms::owner_all);
  }

  const std::string beside = FindProgram(name);
  setenv(kProgramDirVariable, other.c_str(), 1);
  const std::string seamed = FindProgram(name);
  const std::string onPath = FindProgram("ls");
  setenv(kProgramDirVariable, empty.c_str(), 1);
  const std::string missing = FindProgram(name);
  unsetenv(kProgramDirVariable);
  fs::remove(own);
  fs::remove_all(other);
  fs::remove_all(empty);

  EXPECT_EQ(beside, own.string());
  EXPECT_EQ(seamed, (other / name).string());
  EXPECT_NE(onPath, "");
  EXPECT_EQ(missing, "") << "the engine's folder is not searched while the seam names another";
}

TEST(DynamicLibrary, OwnFolderFirstThenSystemSearch) {
  ASSERT_TRUE(fs::is_directory(EngineFolder())) << EngineFolder();

  void* m = OpenLibrary("libm.so.6");
  ASSERT_NE(m, nullptr) << LibraryError();
  EXPECT_NE(LibrarySymbol(m, "cos"), nullptr);
  EXPECT_EQ(LibrarySymbol(m, "no_such_symbol_here"), nullptr);
  CloseLibrary(m);

  // A library that exists only beside the engine is found there by bare name.
  Dl_info info{};
  ASSERT_TRUE(dladdr(LibrarySymbol(OpenLibrary("libm.so.6"), "cos"), &info));
  const fs::path own = fs::path(EngineFolder()) / ("libthornbeam_probe_" + std::to_string(getpid()) + ".so");
  fs::copy_file(info.dli_fname, own, fs::copy_options::overwrite_existing);
  void* local = OpenLibrary(own.filename().string());
  EXPECT_NE(local, nullptr) << LibraryError();
  CloseLibrary(local);
  fs::remove(own);

  EXPECT_EQ(OpenLibrary("libno_such_library_here.so"), nullptr);
  EXPECT_NE(LibraryError(), "");
  EXPECT_EQ(OpenLibrary(""), nullptr);
}

TEST(MessageBox, BecomesALogLineAndAStderrLine) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  MessageBox("OpenAL is not installed.", true);
  MessageBox("Just so you know.", false);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(err, "Error: OpenAL is not installed.\nJust so you know.\n");
  EXPECT_NE(out.find("OpenAL is not installed."), std::string::npos);
}

TEST(Clock, FixedStepMovesOnlyWithFlips) {
  SetFixedClockStep(25);
  const auto t0 = MilliSecs();
  EXPECT_EQ(MilliSecs(), t0);
  ::Flip(0);  // no window needed for the clock
  ::Flip(0);
  EXPECT_EQ(MilliSecs(), t0 + 50);
  SetFixedClockStep(0);
  const auto t1 = MilliSecs();
  EXPECT_GE(t1, t0 + 50);  // back to real time without running backwards
  EXPECT_LT(t1, t0 + 50 + 1000);
  EXPECT_GE(MilliSecs(), t1);
}
