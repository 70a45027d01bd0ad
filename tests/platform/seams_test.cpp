// The test seams as end-to-end runs use them: switched on by environment
// variables before the engine starts (in a child process).
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "child.h"
#include "engine/platform/clock.h"
#include "include/engine.h"

namespace fs = std::filesystem;

// Child of SeamsComeFromTheEnvironment: a 20 ms step, a script and a capture
// of frame 1.
TEST(PlatformChild, DISABLED_PlaysTheSeams) {
  const auto t0 = engine::platform::MilliSecs();
  ASSERT_EQ(Graphics(8, 6, 0, 60, 10), 1);
  EXPECT_EQ(KeyDown(65), 0);  // frame 0
  Flip(1);
  EXPECT_EQ(engine::platform::MilliSecs(), t0 + 20);
  EXPECT_EQ(KeyDown(65), 1);  // frame 1
  EXPECT_EQ(KeyHit(65), 1);
  EXPECT_EQ(MouseHit(1), 1);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Flip(-1);  // ends frame 1: captured
  EXPECT_EQ(KeyDown(65), 0);
  EXPECT_EQ(AppTerminate(), 0);
  Flip(1);
  EXPECT_EQ(AppTerminate(), 1);  // frame 3
  EXPECT_EQ(engine::platform::MilliSecs(), t0 + 60);
}

TEST(Seams, SeamsComeFromTheEnvironment) {
  const fs::path dir = fs::current_path() / ("seams_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path script = dir / "input.txt";
  std::ofstream(script) << "# frame event\n1 key A down\n1 mouse 1 down\n2 key A up\n3 close\n";

  auto r = platform_test::RunChildTest("PlatformChild.DISABLED_PlaysTheSeams",
                                       {"THORNBEAM_FIXED_STEP_MS=20", "THORNBEAM_INPUT_SCRIPT=" + script.string(),
                                        "THORNBEAM_CAPTURE_DIR=" + dir.string(), "THORNBEAM_CAPTURE_FRAMES=1"});
  EXPECT_TRUE(platform_test::ChildPassed(r)) << platform_test::Transcript(r);

  // Only frame 1 was captured: 8 x 6 pure red, top row first.
  EXPECT_FALSE(fs::exists(dir / "frame_0.ppm"));
  EXPECT_FALSE(fs::exists(dir / "frame_2.ppm"));
  std::ifstream f(dir / "frame_1.ppm", std::ios::binary);
  ASSERT_TRUE(f) << "no capture";
  std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::string header = "P6\n8 6\n255\n";
  ASSERT_EQ(data.size(), header.size() + 8 * 6 * 3);
  EXPECT_EQ(data.substr(0, header.size()), header);
  for (std::size_t i = header.size(); i < data.size(); i += 3) {
    ASSERT_EQ(static_cast<unsigned char>(data[i]), 255);
    ASSERT_EQ(data[i + 1], 0);
    ASSERT_EQ(data[i + 2], 0);
  }
  fs::remove_all(dir);
}
