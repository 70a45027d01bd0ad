// Shared test support of the game's tests: a fake engine behind the game's
// bound function pointers, and a fixture with a GameState on the heap.
//
// FakeEngine points every one of the 418 bound pointers at a stub that
// records its name and answers 0, then replaces the ones the game relies on
// with small fakes over plain records:
//  - input and time: keys held and hit, mouse buttons held and hit, the
//    pointer, the window size, application time, close and suspend requests;
//  - objects: every handle the fake gives out is a FakeObject (entities,
//    cameras, lights, controllers, models, emitters, textures, fonts, sounds,
//    sources, materials, the framework); entities have a position, rotation,
//    scale, parent, children, keys, collision type and colour. The hierarchy
//    only adds positions (a child's global position is its parent's plus its
//    own) and ignores parent rotation;
//  - loading: every path loads unless listed in `missing`; LoadScene returns
//    `sceneRoot` (0 when not set);
//  - drawing: texts, images, lines, blend modes and colours are recorded;
//  - a null handle where the engine needs an object fails the test (the game
//    never hands the engine 0 for an object it needs).
// Only one FakeEngine exists at a time (FakeEngine::current).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/binding.h"
#include "game/game_state.h"

namespace swtest {

// The Windows virtual-key codes the tests press, written apart from the
// game's own list so that a wrong code there shows.
namespace keys {
inline constexpr int kA = 65, kC = 67, kD = 68, kL = 76, kP = 80, kQ = 81, kS = 83, kT = 84, kV = 86, kW = 87, kX = 88;
inline constexpr int kOne = 49, kSpace = 32, kEscape = 27, kShift = 160;
}  // namespace keys

struct FakeObject {
  std::string kind;  // "entity", "camera", "light", "controller", "model", "emitter", "texture", ...
  std::string path;  // the path it was loaded from, if any
  sw::Vec3 position, rotation;
  sw::Vec3 scale{1, 1, 1};
  FakeObject* parent = nullptr;
  std::vector<FakeObject*> children;
  std::map<std::string, std::string> keys;
  int collisionType = 0;
  int shadowMode = 1;
  sw::Vec4 color{1, 1, 1, 1};
  bool hidden = false;
  bool freed = false;
  float zoom = 1;
  float mass = 0;
  int width = 64, height = 64;  // textures
  int playCount = 0;            // sources
  int state = 0;                // sources: 0 stopped, 1 playing, 2 paused
  float volume = 1;
  int flags = 0;
  float lastAnimateFrame = -1, lastAnimateBlend = -1;
  int animateCount = 0;
};

struct TextDraw {
  std::string text;
  int x, y;
};
struct ImageDraw {
  FakeObject* texture;
  int x, y, width, height;
};
struct LineDraw {
  int x1, y1, x2, y2;
};
struct ControllerUpdate {
  FakeObject* controller;
  float angle, move, strafe, jump, acceleration;
  int iterations, crouch;
};
struct PickSetup {
  bool hit = false;
  FakeObject* entity = nullptr;
  sw::Vec3 position, normal;
};

class FakeEngine {
 public:
  FakeEngine();
  ~FakeEngine();
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  static FakeEngine* current;

  // ---- scripted input and time
  std::set<int> keysDown;
  std::map<int, int> keyHits;  // key -> presses not yet queried
  std::set<int> mouseDown;
  std::map<int, int> mouseHits;
  int mouseX = 0, mouseY = 0;
  int width = 1024, height = 768;
  float appTime = 0;            // ms
  float timePerUpdate = 0;      // added by each UpdateAppTime and UpdateFramework
  float appSpeed = 1;
  int terminateRequests = 0;    // AppTerminate answers 1 while above 0, counting down
  bool suspended = false;
  void Hit(int key) { ++keyHits[key]; }
  void Press(int key) {
    keysDown.insert(key);
    ++keyHits[key];
  }
  void Release(int key) { keysDown.erase(key); }

  // ---- start-up answers
  int graphicsResult = 1;        // Graphics: 1 opened, 0 no display
  bool frameworkCreates = true;  // CreateFramework gives an object or 0
  std::set<std::string> missing; // paths that do not load
  FakeObject* sceneRoot = nullptr;
  PickSetup pick;
  int maxAFilter = 16;

  // ---- objects
  FakeObject* Make(const std::string& kind, const std::string& path = "");
  FakeObject* MakeChild(FakeObject* parent, const std::string& kind,
                        const std::map<std::string, std::string>& keys = {});
  static FakeObject* Of(sw::Handle h) { return static_cast<FakeObject*>(h); }
  sw::Vec3 GlobalPosition(const FakeObject* o) const;
  std::deque<FakeObject> objects;
  FakeObject* framework = nullptr;
  FakeObject* mainCamera = nullptr;
  FakeObject* luaState = nullptr;

  // ---- observed
  std::vector<std::string> calls;  // every bound call, by name, in order
  int Count(const std::string& name) const;
  bool Called(const std::string& name) const { return Count(name) > 0; }
  // Index of the first call of `name` in `calls`, or -1.
  int FirstCall(const std::string& name) const;
  std::vector<std::string> loads;  // every path handed to a Load* call
  std::vector<std::pair<std::string, int>> logs;  // AppLog: text, flags
  std::vector<TextDraw> texts;
  std::vector<ImageDraw> images;
  std::vector<LineDraw> lines;
  std::vector<ControllerUpdate> controllerUpdates;
  std::vector<std::pair<int, int>> mouseMoves;
  std::vector<std::tuple<int, int, int>> collisions;
  std::vector<int> blends;
  std::vector<std::string> titles;
  std::vector<std::pair<std::string, std::string>> passwords;  // archive, password
  std::vector<std::string> registeredPaths;
  std::map<std::string, sw::Handle> luaGlobals;
  int luaStack = 0;
  int flips = 0;
  int debugPhysics = 0;
  sw::Vec4 drawColor{1, 1, 1, 1};
  FakeObject* currentFont = nullptr;

  void Record(const char* name) { calls.emplace_back(name); }
};

// A fake engine and a GameState made on the heap.
class GameTest : public ::testing::Test {
 protected:
  FakeEngine engine;
  std::unique_ptr<sw::GameState> state = std::make_unique<sw::GameState>();
  sw::GameState& g = *state;

  // The first drawing of that text, or none.
  const TextDraw* Text(const std::string& text) const {
    for (const TextDraw& t : engine.texts)
      if (t.text == text) return &t;
    return nullptr;
  }
};

// The interface windows and station pages: the small, normal and large fonts,
// the window and page backgrounds (64 by 64), at ten seconds of application
// time so the first button press is past the button cooldowns.
class InterfaceTest : public GameTest {
 protected:
  void SetUp() override {
    g.ui.smallFont = engine.Make("font", "small");
    g.ui.normalFont = engine.Make("font", "normal");
    g.ui.largeFont = engine.Make("font", "large");
    g.ui.windowBackground = engine.Make("texture", "background3");
    g.ui.pageBackground = engine.Make("texture", "background2");
    engine.appTime = 10000;
  }
};

// The labels of a list's entries, in order.
inline std::vector<std::string> Labels(const sw::ButtonGrid& grid) {
  std::vector<std::string> out;
  for (const sw::GameButton& b : grid.entries) out.push_back(b.label);
  return out;
}

}  // namespace swtest
