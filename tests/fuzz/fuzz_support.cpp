/*
 * Keeps the process-wide fuzz state in one heap object that is never deleted, so the exit handler
 * can still use it. Start runs once: it sets driver environment variables before the engine
 * starts, silences the log, registers the data folders and makes a temporary root that is removed
 * at exit. StartWithWindow and StartWithWorld add a window and a current world on top of Start.
 * Each input then gets a numbered folder from FreshFolder, its files from WriteFile, and ends with
 * Clean.
 */
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/abstract_path.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/platform/graphics.h"
#include "engine/scene/world.h"
#include "engine/scene/world_commands.h"
#include "engine/startup.h"

namespace fuzz {
namespace {

struct State {
  bool started = false;
  std::string root;    // the process's folder
  std::string folder;  // the current input's folder
  unsigned long inputs = 0;
  engine::Ref<engine::TWorld> world;
  // Objects held by Keep; they are never released before exit.
  std::vector<engine::Ref<engine::Object>> kept;
};
State& S() {
  static auto* s = new State;
  return *s;
}

void RemoveRoot() {
  std::error_code ignored;
  if (!S().root.empty()) std::filesystem::remove_all(S().root, ignored);
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::exit(2);
}

void MakeWorld() {
  if (S().world) return;
  S().world = engine::scene::CreateWorld();
  // CreateWorld returning null ends the process, so later calls can rely on S().world being set.
  if (!S().world) Fail("no world: the physics or audio library did not load");
}

}  // namespace

void Start() {
  State& s = S();
  if (s.started) return;
  s.started = true;
  // Every run has driver state of its own: no shader cache shared with
  // another run (a warm cache once made the driver read freed memory).
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  // Only set when the caller has not already chosen a value.
  if (!getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", "1", 1);
  engine::LibraryStartup();
  engine::log::SetMode(0);
  engine::paths::RegisterAbstractPath(ENGINE_DATA_DIR);
  engine::paths::RegisterAbstractPath(ENGINE_GENERATED_DATA_DIR);
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/engine-fuzz-XXXXXX";
  // mkdtemp fills in the XXXXXX in place, so pattern then holds the created folder's path.
  if (!mkdtemp(pattern.data())) Fail("cannot make a folder for the inputs");
  s.root = pattern;
  std::atexit(RemoveRoot);
}

void StartWithWindow() {
  Start();
  // A window that is already open is reused, so calling this twice opens only one.
  if (!engine::platform::GraphicsOpen() && !engine::platform::OpenGraphics(64, 64, 0, 0, 10))
    Fail("no window: run under a display (xvfb-run)");
  MakeWorld();
}

void StartWithWorld() {
  Start();
  MakeWorld();
}

void Keep(engine::Ref<engine::Object> object) {
  if (object) S().kept.push_back(std::move(object));
}

const std::string& FreshFolder() {
  State& s = S();
  std::error_code ignored;
  if (!s.folder.empty()) std::filesystem::remove_all(s.folder, ignored);
  // Numbered 1, 2 and so on, so every input gets a new name; the previous folder was removed just
  // above.
  s.folder = s.root + "/" + std::to_string(++s.inputs);
  std::filesystem::create_directory(s.folder, ignored);
  return s.folder;
}

std::string WriteFile(const std::string& name, std::string_view bytes) {
  const std::string path = S().folder + "/" + name;
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::vector<std::string_view> Split(const std::uint8_t* data, std::size_t size, std::size_t count) {
  std::vector<std::string_view> parts(count);
  std::string_view rest = Text(data, size);
  // Once the input runs out, the parts not yet reached stay empty.
  for (std::size_t i = 0; i < count && !rest.empty(); ++i) {
    // The last part is not searched, so it takes the rest, separators included. With count 2,
    // "a\n--file--\nb\n--file--\nc" splits into "a" and "b\n--file--\nc".
    const std::size_t at = i + 1 < count ? rest.find(kSeparator) : std::string_view::npos;
    parts[i] = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + kSeparator.size());
  }
  return parts;
}

void Clean() {
  // Clearing first drops the world's hold on its entities, so this collection can reclaim them.
  if (engine::TWorld* w = engine::TWorld::Current()) w->Clear();
  engine::Collector::Collect();
}

}  // namespace fuzz
