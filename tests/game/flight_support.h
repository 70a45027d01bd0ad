// Support of the flight, equipment, cargo and flight-update tests, over the
// shared fake engine (game_fixture.h):
//  - FlightFakes adds what flight needs beyond the shared fakes: emitters that
//    pause and resume, the straight-ahead pick, TFormPoint into an entity's
//    space (positions only, as the fake hierarchy), PointEntity recorded; and
//    it watches the calls that take entities for a 0 handle.
//  - Universe builds sectors, space objects, markers, goods, dialogues and
//    missions and enters them in the registry, the way content would: on top
//    of UniverseBuilder, its sectors have a sector text and its objects a
//    name, a model, their sector's guid and a position.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/game/game_fixture.h"
#include "tests/game/universe_builder.h"

namespace swtest {

class FlightFakes {
 public:
  FlightFakes();  // after the FakeEngine: replaces some of its pointers
  ~FlightFakes();
  FlightFakes(const FlightFakes&) = delete;
  FlightFakes& operator=(const FlightFakes&) = delete;

  static FlightFakes* current;

  std::map<sw::Handle, bool> paused;  // emitter -> paused
  std::map<sw::Handle, int> resumes;  // emitter -> ResumeEmitter calls
  std::vector<std::tuple<sw::Handle, sw::Handle, int>> pointed;  // entity, target, axis
  PickSetup forwardPick;              // what EntityPick answers
  std::vector<std::string> nullHandles;  // calls that were handed a 0 handle
};

// The flight tests' fixture: the fake engine, its flight additions and a
// GameState whose camera is the fake's main camera.
class FlightTest : public GameTest {
 protected:
  FlightFakes fakes;
  FakeObject* camera = engine.Make("camera");
  FlightTest() { g.camera = camera; }
  // Makes the ship at the camera (as the first flight frame does).
  FakeObject* MakeShip();
  // Express travel under way towards a new ring at (0, 0, z); the ring.
  FakeObject* StartExpressTravel(float z);
};

class Universe : public UniverseBuilder {
 public:
  explicit Universe(sw::GameState& g) : UniverseBuilder(g) {}

  // The sector text is "<guid> text".
  sw::SectorRecord& Sector(const std::string& guid, const std::string& name = "", const std::string& subtitle = "");
  // Named "<guid> name", with the model "<guid>.gmf", always registered.
  sw::SpaceObjectRecord& Object(sw::SectorRecord& sector, const std::string& guid, const std::string& type,
                                sw::Vec3 position = {});
  sw::DialogueRecord& Dialogue(const std::string& identifier, int pages = 1);
  sw::MissionRecord& Mission(const std::string& identifier, int reward = 0);
  sw::MissionStep& Step(sw::MissionRecord& mission, const std::string& type, const std::string& goodsKey,
                        const std::string& amount, const std::string& stationGuid);
  sw::FighterSpec& Fighter(sw::MissionRecord& mission, const std::string& type, const std::string& marker,
                           const std::string& fighter, const std::string& number);

 private:
  std::deque<sw::DialogueRecord> dialogues_;
  std::deque<sw::DialoguePage> pages_;
  std::deque<sw::MissionRecord> missions_;
  std::deque<sw::MissionStep> steps_;
  std::deque<sw::FighterSpec> fighters_;
};

}  // namespace swtest
