// One frame of Starwharf on the station level at 1024 x 768 (the game's
// frame: walking, the NPCs, the framework's update and render, the 2D overlay
// and the flip), beside the same frame with every model hidden: what is left
// is the frame's full-screen passes (background, light pass, HDR and bloom,
// copies), the floor that the software rasteriser sets. After the runs the
// ratio of the two is printed.
//
// The game reaches the engine as it does when it runs: libengine.so loaded
// by name and its exports bound into the game's pointers. The fixed clock
// keeps the flip from waiting for a vertical blank. Run under Xvfb with a
// screen of at least 1024 x 768, from the build's bin folder or anywhere.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/ratio_reporter.h"
#include "game/frame_loop.h"
#include "game/game_state.h"

namespace fs = std::filesystem;

namespace {

// A run folder as run.sh makes it: the engine's data, the files the build
// makes beside them, and the game's content.
std::string MakeRunFolder() {
  std::string pattern = (fs::temp_directory_path() / "starwharf_bench_XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  const fs::path folder = pattern;
  for (const auto& entry : fs::directory_iterator(STARWHARF_DATA_DIR))
    if (entry.path().filename() != "README.md")
      fs::copy(entry.path(), folder / entry.path().filename(), fs::copy_options::recursive);
  fs::copy(STARWHARF_GENERATED_DATA_DIR, folder / "generated", fs::copy_options::recursive);
  fs::copy(fs::path(STARWHARF_RUN_DIR) / "resource.pak", folder / "resource.pak");
  fs::create_directories(folder / "resource");
  return folder.string();
}

struct Game {
  sw::GameState state;
  sw::EntryState entry;
  std::string folder;

  Game() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("THORNBEAM_FIXED_STEP_MS", "16", 1);
    folder = MakeRunFolder();
    // The engine takes the current folder as the application folder.
    if (folder.empty() || chdir(folder.c_str()) != 0) Fail("No run folder");
    if (!sw::BindEngineFrom(STARWHARF_ENGINE_LIBRARY)) Fail("The engine did not bind");
    if (!sw::StartUp(state, entry)) Fail("The game did not start (no display of 1024 x 768?)");
  }
  ~Game() {
    sw::ShutDown();
    fs::remove_all(folder);
  }
  [[noreturn]] static void Fail(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
  }

  static int SetHidden(void* entity, void* hide) {
    hide ? sw::HideEntity(entity) : sw::ShowEntity(entity);
    return 1;
  }
  void ShowModels(bool on) { sw::ForEachEntityDo(&SetHidden, on ? nullptr : this, ENGINE_CLASS_MODEL); }
  void Frame() { sw::RunFrame(state, entry); }
};

Game& TheGame() {
  static auto* g = new Game;
  return *g;
}

void StationFrame(benchmark::State& state) {
  Game& g = TheGame();
  g.ShowModels(true);
  g.Frame();  // the targets are made outside the timing
  for (auto _ : state) g.Frame();
  state.counters["npcs"] = g.state.npcCount;
}
BENCHMARK(StationFrame)->Unit(benchmark::kMillisecond);

void FullScreenPassesAlone(benchmark::State& state) {
  Game& g = TheGame();
  g.ShowModels(false);
  g.Frame();
  for (auto _ : state) g.Frame();
  g.ShowModels(true);
}
BENCHMARK(FullScreenPassesAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatio(argc, argv,
                             bench::RatioReporter("StationFrame", "FullScreenPassesAlone",
                                                  "Starwharf station frame / its full-screen passes alone"));
}
