// Starwharf end to end on the real engine and the built content, unattended:
// a run folder made as run.sh makes it, the fixed clock, scripted input by
// frame number and frames captured as images (engine/platform/test_seams.h).
// Needs a display (the suite runs under Xvfb).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/program_runner.h"

namespace fs = std::filesystem;

namespace {

// The run folder: the engine's data, the files the build makes beside them,
// and the game's content.
std::string MakeRunFolder() {
  const std::string folder = swtest::MakeTempFolder("starwharf_run_");
  for (const auto& entry : fs::directory_iterator(STARWHARF_DATA_DIR)) {
    if (entry.path().filename() == "README.md") continue;
    fs::copy(entry.path(), folder / entry.path().filename(), fs::copy_options::recursive);
  }
  fs::copy(STARWHARF_GENERATED_DATA_DIR, fs::path(folder) / "generated", fs::copy_options::recursive);
  fs::copy(fs::path(STARWHARF_RUN_DIR) / "resource.pak", fs::path(folder) / "resource.pak");
  fs::create_directories(fs::path(folder) / "resource");
  if (fs::exists(fs::path(STARWHARF_RUN_DIR) / "resource"))
    fs::copy(fs::path(STARWHARF_RUN_DIR) / "resource", fs::path(folder) / "resource", fs::copy_options::recursive);
  return folder;
}

std::map<std::string, std::string> Seams(const std::string& folder, const std::string& script,
                                         const std::string& frames) {
  std::ofstream(folder + "/input.txt") << script;
  fs::create_directories(folder + "/frames");
  return {{"THORNBEAM_FIXED_STEP_MS", "16"},
          {"THORNBEAM_INPUT_SCRIPT", folder + "/input.txt"},
          {"THORNBEAM_CAPTURE_DIR", folder + "/frames"},
          {"THORNBEAM_CAPTURE_FRAMES", frames}};
}

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // Mean of one colour channel (0 red, 1 green, 2 blue) over a box.
  double ChannelMean(int channel, int x0, int y0, int w, int h) const {
    double sum = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) sum += rgb[(static_cast<size_t>(y) * width + x) * 3 + channel];
    return sum / (w * h);
  }
  // Mean brightness (0 to 255) of a box.
  double Mean(int x0, int y0, int w, int h) const {
    return (ChannelMean(0, x0, y0, w, h) + ChannelMean(1, x0, y0, w, h) + ChannelMean(2, x0, y0, w, h)) / 3;
  }
};

bool ReadPpm(const std::string& path, Image& image) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  f >> magic >> image.width >> image.height >> maxValue;
  f.get();
  if (magic != "P6" || maxValue != 255 || image.width <= 0 || image.height <= 0) return false;
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  f.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
  return static_cast<bool>(f);
}

std::string Program() { return STARWHARF_PROGRAM; }

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { folder = MakeRunFolder(); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(folder);
  }
  std::string Log() const { return swtest::ReadFile(folder + "/Engine.log"); }
  std::string FramePath(int frame) const { return folder + "/frames/frame_" + std::to_string(frame) + ".ppm"; }
  bool ReadFrame(int frame, Image& image) const { return ReadPpm(FramePath(frame), image); }

  // Runs the program on the input script, capturing the listed frames: it
  // must end by itself (a fatal failure otherwise) and exit 0.
  void Run(const std::string& script, const std::string& frames) {
    const auto r = swtest::RunProgram(Program(), folder, Seams(folder, script, frames), 900);
    ASSERT_FALSE(r.killed) << r.out;
    EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
  }

  static void ExpectNoWarningOrError(const std::string& log) {
    EXPECT_EQ(log.find("Warning"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
  }

  std::string folder;
};

TEST_F(EndToEnd, WalkWithTheFlashlightThenEscape) {
  // The pointer starts at the window centre: the look reads its offset from
  // there. W is held for a second, Escape pressed at frame 140.
  const std::string script =
      "0 move 512 384\n"
      "10 key W down\n"
      "70 key W up\n"
      "140 key escape down\n";
  ASSERT_NO_FATAL_FAILURE(Run(script, "5,130"));

  const std::string log = Log();
  // The engine keys its files on their names in lower case.
  std::string lower = log;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Each model's loading line ends in its name: "...resource.pak//sw_room.gmf"...
  for (const char* model : {"sw_room.gmf", "sw_corridor.gmf", "sw_npc.gmf", "sw_m4a1dx_hud.gmf"})
    EXPECT_NE(lower.find(std::string(".pak//") + model + "\"..."), std::string::npos) << model << "\n" << log;
  ExpectNoWarningOrError(log);

  Image frame;
  ASSERT_TRUE(ReadFrame(130, frame));
  ASSERT_EQ(frame.width, 1024);
  ASSERT_EQ(frame.height, 768);
  // The flashlight lights the middle of the view; the sides and the bottom
  // corners lie outside its cone in the dark station. (The top corners may
  // show the ceiling's glowing light panels.)
  const double centre = frame.Mean(512 - 150, 384 - 150, 300, 300);
  const double edges = (frame.Mean(0, 300, 120, 100) + frame.Mean(1024 - 120, 300, 120, 100) +
                        frame.Mean(0, 768 - 100, 120, 100) + frame.Mean(1024 - 120, 768 - 100, 120, 100)) / 4;
  EXPECT_GT(centre, 3 * edges) << "centre " << centre << " edges " << edges;
  EXPECT_GT(centre, edges + 8) << "centre " << centre << " edges " << edges;
  // The walk moved the view.
  Image before;
  ASSERT_TRUE(ReadFrame(5, before));
  EXPECT_NE(before.rgb, frame.rgb);
}

TEST_F(EndToEnd, CloseRequestExitsZero) {
  ASSERT_NO_FATAL_FAILURE(Run("0 move 512 384\n20 close\n", "25"));
  // The loop ended at the start of frame 20: no later frame was drawn.
  EXPECT_FALSE(fs::exists(FramePath(25)));
}

TEST_F(EndToEnd, SuspendPausesDrawing) {
  // Frames count flips, so a suspended game stays in frame 12 for good: its
  // end is never drawn while the program keeps running.
  const std::string output = folder + "/output.txt";
  int input = -1;
  const int pid = swtest::SpawnProgram(Program(), folder, Seams(folder, "0 move 512 384\n12 suspend\n", "11,12"),
                                       output, &input);
  ASSERT_GT(pid, 0);
  // However the test ends, the program it started ends with it.
  struct Reaper {
    int pid, input;
    ~Reaper() {
      int status = 0;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      close(input);
    }
  } reaper{pid, input};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(900);
  // Alive: signal 0 only asks whether the process is still there (a zombie
  // that has exited still answers, so the output is checked too).
  auto running = [&] { return kill(pid, 0) == 0; };
  while (!fs::exists(FramePath(11)) && std::chrono::steady_clock::now() < deadline && running())
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(fs::exists(FramePath(11))) << swtest::ReadFile(output);
  // Time enough for several frames had the game gone on drawing.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended while suspended\n" << swtest::ReadFile(output);
  EXPECT_FALSE(fs::exists(FramePath(12)));
}

TEST_F(EndToEnd, AShotAtTheNearNpcPlaysItsDeathClip) {
  // From the start the screen centre lies on the near NPC's head, 4 units
  // ahead; it stands for its first three seconds. One press of the button at
  // frame 30, Escape at frame 200.
  const std::string script =
      "0 move 512 384\n"
      "30 mouse 1 down\n"
      "31 mouse 1 up\n"
      "200 key escape down\n";
  ASSERT_NO_FATAL_FAILURE(Run(script, "29,190"));
  const std::string log = Log();
  ExpectNoWarningOrError(log);
  // The NPC was hit: its death sound is loaded at the first hit.
  EXPECT_NE(log.find("zombiecrawlerdie.wav"), std::string::npos) << log;

  // Before the shot the NPC stands in the middle of the view; once its death
  // clip has run it lies on the floor, and the middle shows the room behind.
  Image before, after;
  ASSERT_TRUE(ReadFrame(29, before));
  ASSERT_TRUE(ReadFrame(190, after));
  ASSERT_EQ(before.rgb.size(), after.rgb.size());
  double change = 0;
  int pixels = 0;
  for (int y = 384 - 60; y < 384 + 60; ++y)
    for (int x = 512 - 40; x < 512 + 40; ++x, ++pixels)
      for (int c = 0; c < 3; ++c) {
        const size_t i = (static_cast<size_t>(y) * before.width + x) * 3 + c;
        const int d = before.rgb[i] - after.rgb[i];
        change += (d < 0 ? -d : d) / 3.0;
      }
  EXPECT_GT(change / pixels, 10) << "mean change " << change / pixels;
}

TEST_F(EndToEnd, F1ShowsThePilotStatusWindow) {
  // F1 at frame 10 opens the window, at frame 30 closes it again.
  const std::string script =
      "0 move 512 384\n"
      "10 key f1 down\n"
      "11 key f1 up\n"
      "30 key f1 down\n"
      "31 key f1 up\n"
      "45 key escape down\n";
  ASSERT_NO_FATAL_FAILURE(Run(script, "5,20,40"));
  Image before, open, closed;
  ASSERT_TRUE(ReadFrame(5, before));
  ASSERT_TRUE(ReadFrame(20, open));
  ASSERT_TRUE(ReadFrame(40, closed));
  // The window's blue panel covers (10, 50) to (310, 350) only while it is open.
  auto blueCast = [](const Image& i) {
    return i.ChannelMean(2, 10, 50, 300, 300) - i.ChannelMean(0, 10, 50, 300, 300);
  };
  EXPECT_GT(blueCast(open), 15) << "open " << blueCast(open);
  EXPECT_LT(blueCast(before), 8) << "before " << blueCast(before);
  EXPECT_LT(blueCast(closed), 8) << "closed " << blueCast(closed);
  // The money "30000 Cr" at (160, 90) is lighter than the empty panel below it.
  const double money = open.Mean(160, 90, 50, 12), panel = open.Mean(160, 200, 50, 12);
  EXPECT_GT(money, panel + 20) << "money " << money << " panel " << panel;
  // The pilot status reads the state only: no warning or error in the log.
  EXPECT_EQ(Log().find("Error"), std::string::npos) << Log();
}

TEST_F(EndToEnd, FlightShowsTheHudBars) {
  // L at frame 10 switches to flight: the HUD is drawn while not docked.
  const std::string script =
      "0 move 512 384\n"
      "10 key L down\n"
      "11 key L up\n"
      "40 key escape down\n";
  ASSERT_NO_FATAL_FAILURE(Run(script, "5,30"));
  Image foot, flight;
  ASSERT_TRUE(ReadFrame(5, foot));
  ASSERT_TRUE(ReadFrame(30, flight));
  // Battery (yellow to green), shield (blue) and hull (red to orange), 400 by
  // 16 from x 312 at y 714, 732 and 750; the battery is full.
  auto mean = [&](int channel, int y) { return flight.ChannelMean(channel, 312, y, 400, 16); };
  EXPECT_GT(mean(1, 714), mean(2, 714) + 60) << "battery";
  EXPECT_GT(mean(2, 732), mean(0, 732) + 60) << "shield";
  EXPECT_GT(mean(0, 750), mean(2, 750) + 60) << "hull";
  EXPECT_GT(flight.ChannelMean(1, 700, 716, 10, 12), 100) << "the full battery reaches x 712";
  EXPECT_LT(flight.Mean(716, 714, 20, 52), 40) << "nothing right of the bars";
  // On foot there is no HUD.
  EXPECT_LT(foot.Mean(312, 714, 400, 52), 40);
}

}  // namespace
