// Starwharf's start against stand-in engine libraries: the binding's failure
// reports, and the start-up failures after a binding that succeeded. Nothing
// may wait for a person: standard input is an open pipe and the program must
// end by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/game/program_runner.h"

namespace {

struct StartCase {
  const char* name;
  const char* stub;     // folder of the stand-in library below the stub folder; "" for no library
  const char* answers;  // exports that answer 1 (STUB_ENGINE_ANSWERS)
  const char* wanted;   // text on both standard output and standard error
  const char* unwanted; // text on neither
};

class ProgramStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(ProgramStart, ReportsAndExitsOneAtOnce) {
  const StartCase& c = GetParam();
  const std::string folder = swtest::MakeTempFolder("starwharf_start_");
  ASSERT_FALSE(folder.empty());
  const std::string program = folder + "/Starwharf";
  swtest::CopyFile(STARWHARF_PROGRAM, program);
  if (*c.stub) swtest::CopyFile(std::string(STARWHARF_STUB_ENGINES) + "/" + c.stub + "/libengine.so",
                                folder + "/libengine.so");
  const auto r = swtest::RunProgram(program, folder, {{"STUB_ENGINE_ANSWERS", c.answers}}, 60);
  std::filesystem::remove_all(folder);
  ASSERT_FALSE(r.killed) << "the program waited: " << r.out;
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.out.find(c.wanted), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(c.wanted), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find(c.unwanted), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find(c.unwanted), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("PRESS ENTER"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Game, ProgramStart,
    ::testing::Values(
        StartCase{"NoLibrary", "", "", "libengine.so failed to load.", "unable to find"},
        // A name the game binds but never calls still stops the binding.
        StartCase{"OneNameMissing", "missing_one", "", "ERROR: unable to find DLL function: SetWaterAmplitude\n",
                  "failed to load"},
        // Only the first missing name in binding order is named, whatever the
        // library's own order.
        StartCase{"TwoNamesMissing", "missing_two", "", "ERROR: unable to find DLL function: TerrainNormal\n",
                  "lua_setglobal"},
        // Every name (and one more) found: the binding succeeds and the start
        // goes on to the window.
        StartCase{"NoWindow", "full", "", "Failed to open the game window.", "unable to find"},
        StartCase{"NoFramework", "full", "Graphics", "Failed to initialize engine.", "unable to find"},
        StartCase{"NoCamera", "full", "Graphics,CreateFramework", "the framework has no main camera",
                  "unable to find"}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
