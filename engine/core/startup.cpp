/*
 * Keeps the process-wide start-up state: module once-guards, the application folder and file, the
 * ordered shut-down steps, and the script binding's pre and post routine lists. Each piece of
 * state lives in a function-local object that is allocated on first use and never deleted, so it
 * can be reached from any static initialiser or destructor regardless of order. InitApplication
 * fills the folder and file. Steps and routines are only appended, then run in their stored order.
 */
#include "engine/core/startup.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "engine/core/abstract_path.h"
#include "engine/core/log.h"

namespace engine::startup {
namespace {

// done holds every module name passed to Once. In steps, equal keys keep insertion order, so
// iteration runs ascending order and then the order the steps were added.
struct StartupState {
  std::set<std::string> done;
  std::string folder;
  std::string file;
  std::multimap<int, Step> steps;
};
StartupState& S() {
  static auto* s = new StartupState;
  return *s;
}

// Any getcwd failure doubles the buffer: 4096, 8192, up to 2 MiB. A failure at that size returns
// ".".
std::string CurrentFolder() {
  std::vector<char> buf(4096);
  while (!getcwd(buf.data(), buf.size())) {
    if (buf.size() > (1u << 20)) return ".";
    buf.resize(buf.size() * 2);
  }
  std::string f(buf.data());
  std::replace(f.begin(), f.end(), '\\', '/');
  return f;
}

}  // namespace

// The set's insert reports true only for a name not seen before, so a second call with the same
// name returns false.
bool Once(const char* module) { return S().done.insert(module).second; }

const std::string& ApplicationFolder() { return S().folder; }
const std::string& ApplicationFile() { return S().file; }

// The folder must be set before the file, and the file before the log name, because each is
// derived from the one before.
void InitApplication() {
  S().folder = CurrentFolder();
  S().file = S().folder + "\\Engine.exe";
  log::SetFileName(log::FileNameFor(S().file));
  paths::RegisterAbstractPath(S().folder);
}

void AddShutdownStep(ShutdownStep order, Step step) { S().steps.emplace(order, step); }

void RunShutdownSteps() {
  for (auto& [order, step] : S().steps) step();
}

}  // namespace engine::startup

namespace engine::script_init {
namespace {
std::vector<Routine>& Pre() {
  static auto* v = new std::vector<Routine>;
  return *v;
}
std::vector<Routine>& Post() {
  static auto* v = new std::vector<Routine>;
  return *v;
}
}  // namespace
void AddPre(Routine r) { Pre().push_back(r); }
void AddPost(Routine r) { Post().push_back(r); }
// Routines run in the order they were added.
void RunPre(void* state) {
  for (Routine r : Pre()) r(state);
}
void RunPost(void* state) {
  for (Routine r : Post()) r(state);
}
}  // namespace engine::script_init
