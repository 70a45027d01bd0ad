/*
 * Gives the flight tests a fake engine surface. Fakes for emitters, the forward pick, TFormPoint
 * and PointEntity record each call in the FakeEngine's log and keep their state in the FlightFakes
 * object reached through `current`. Watch wraps a bound function pointer so that a null void*
 * argument is logged by function name before the call goes on. The constructor must run after the
 * shared FakeEngine has bound its pointers, and it sets the direct fakes before wrapping, so the
 * watched emitter and PointEntity calls wrap these fakes. The Universe builders store their
 * records in deques, link them to their parents and register them in the game's registry.
 */
#include "tests/game/flight_support.h"

#include <type_traits>

#include "game/flight.h"

namespace swtest {

// Set by the constructor and cleared by the destructor. The fakes reach the live fixture only
// through this pointer.
FlightFakes* FlightFakes::current = nullptr;

namespace {

FlightFakes& F() { return *FlightFakes::current; }
// In this fake engine a handle is a FakeObject pointer.
FakeObject* FakeOf(sw::Handle h) { return static_cast<FakeObject*>(h); }

// Wraps the bound pointer `Var`: every void* argument must be a handle, not
// 0; a 0 is recorded under `name` and the call still goes through.
template <auto* Var, typename Fn = std::remove_pointer_t<decltype(Var)>>
struct Watch;
// The specialization splits the pointer's type into its return and argument types. Each wrapped
// variable gets its own static original and name.
template <auto* Var, typename R, typename... A>
struct Watch<Var, R (*)(A...)> {
  static inline R (*original)(A...) = nullptr;
  static inline const char* name = "";
  static R Call(A... args) {
    // The fold applies the check to every argument, but only void* arguments are tested for null.
    auto check = [](auto a) {
      if constexpr (std::is_same_v<decltype(a), void*>)
        if (!a) F().nullHandles.emplace_back(name);
    };
    (check(args), ...);
    return original(args...);
  }
  // The current pointer is saved as the original before sw::fn is pointed at Call, so whatever was
  // bound just before is what gets wrapped.
  static void Install(const char* n) {
    name = n;
    original = *Var;
    *Var = &Call;
  }
};
// The function's own name, made into a string, is what appears in nullHandles.
#define WATCH(fn) Watch<&sw::fn>::Install(#fn)

int FPauseEmitter(void* e) {
  FakeEngine::current->Record("PauseEmitter");
  // Pause state is kept per handle. The emitter tests read it through Paused() and the paused map.
  F().paused[e] = true;
  return 1;
}
int FResumeEmitter(void* e) {
  FakeEngine::current->Record("ResumeEmitter");
  F().paused[e] = false;
  // Resumes are counted per emitter as well, so a test can tell a resumed beam from one that never
  // paused.
  ++F().resumes[e];
  return 1;
}
// An emitter that was never paused or resumed reads as unpaused, since the map's default is false.
int FEmitterPaused(void* e) { return F().paused[e] ? 1 : 0; }
int FSetEmitterVelocity(void*, const float*, const float*) {
  FakeEngine::current->Record("SetEmitterVelocity");
  return 1;
}
int FEntityPick(EnginePickResult* r, void*, float, float, int, EnginePickFilter) {
  FakeEngine::current->Record("EntityPick");
  const PickSetup& p = F().forwardPick;
  // With no hit set up, the result is left untouched and 0 is returned. A hit clears the result
  // and fills in only the entity.
  if (!p.hit) return 0;
  *r = {};
  r->entity = p.entity;
  return 1;
}
// World space into the destination's space: positions only, like the fake
// hierarchy (the tests keep these entities unrotated).
int FTFormPoint(float* point, void* source, void* destination) {
  FakeEngine::current->Record("TFormPoint");
  FakeEngine& e = *FakeEngine::current;
  // A null handle stands for the world origin. For example, point (1, 0, 0) taken from an entity
  // at (5, 0, 0) into one at (2, 0, 0) becomes (4, 0, 0).
  sw::Vec3 from = source ? e.GlobalPosition(FakeOf(source)) : sw::Vec3{};
  sw::Vec3 to = destination ? e.GlobalPosition(FakeOf(destination)) : sw::Vec3{};
  for (int i = 0; i < 3; ++i) point[i] += from.data()[i] - to.data()[i];
  return 1;
}
int FPointEntity(void* entity, void* target, int axis, float, float) {
  FakeEngine::current->Record("PointEntity");
  // Each call is kept as an (entity, target, axis) tuple in order.
  F().pointed.emplace_back(entity, target, axis);
  return 1;
}

}  // namespace

FlightFakes::FlightFakes() {
  // Registered first so that the fakes below can reach this object.
  current = this;
  sw::PauseEmitter = &FPauseEmitter;
  sw::ResumeEmitter = &FResumeEmitter;
  sw::EmitterPaused = &FEmitterPaused;
  sw::SetEmitterVelocity = &FSetEmitterVelocity;
  sw::EntityPick = &FEntityPick;
  sw::TFormPoint = &FTFormPoint;
  sw::PointEntity = &FPointEntity;
  WATCH(PositionEntity);
  WATCH(RotateEntity);
  WATCH(EntityPosition);
  WATCH(EntityRotation);
  WATCH(EntityDistance);
  WATCH(SetEmitterVelocity);
  WATCH(PauseEmitter);
  WATCH(ResumeEmitter);
  WATCH(GetEntityKey);
  WATCH(GetParent);
  WATCH(EntityColor);
  WATCH(PointEntity);
  WATCH(PlaySource);
  WATCH(GetSourceState);
  WATCH(FreeEntity);
  WATCH(HideEntity);
  WATCH(SetEntityKey);
}

FlightFakes::~FlightFakes() { current = nullptr; }

FakeObject* FlightTest::MakeShip() {
  // Fails the test if EnsureShip reports no ship. The ship's fake is returned for position and
  // rotation checks.
  EXPECT_TRUE(sw::EnsureShip(g));
  return FakeEngine::Of(g.ship.shipEntity);
}

FakeObject* FlightTest::StartExpressTravel(float z) {
  // Only the flags and destination are set here; the next FlightControl pass does the travelling.
  FakeObject* ring = engine.Make("model");
  ring->position = {0, 0, z};
  g.ship.expressTravel = true;
  g.ship.expressDestination = ring;
  return ring;
}

// ---- universe

sw::SectorRecord& Universe::Sector(const std::string& guid, const std::string& name, const std::string& subtitle) {
  sw::SectorRecord& s = UniverseBuilder::Sector(guid, name, subtitle);
  // The sector text follows the rule "<guid> text", which the header documents.
  s.sectorText = guid + " text";
  return s;
}

sw::SpaceObjectRecord& Universe::Object(sw::SectorRecord& sector, const std::string& guid, const std::string& type,
                                        sw::Vec3 position) {
  sw::SpaceObjectRecord& o = UniverseBuilder::Object(sector, guid, type, guid + ".gmf");
  o.name = guid + " name";
  for (const sw::GuidEntry& e : g_.universe.registry)
    if (e.kind == sw::kGuidSector && e.record == &sector) o.sectorGuid = e.identifier;
  o.position[0] = position.x;
  o.position[1] = position.y;
  o.position[2] = position.z;
  return o;
}

sw::DialogueRecord& Universe::Dialogue(const std::string& identifier, int pages) {
  // Deques keep earlier records and pages at fixed addresses as more are added, which the pointers
  // in the universe lists and mission records rely on.
  sw::DialogueRecord& d = dialogues_.emplace_back();
  for (int i = 0; i < pages; ++i) {
    sw::DialoguePage& p = pages_.emplace_back();
    // Pages are numbered from 1: "<identifier> page 1", and so on.
    p.line1 = identifier + " page " + std::to_string(i + 1);
    d.pages.push_back(&p);
  }
  g_.universe.dialogues.push_back(&d);
  Register(sw::kGuidDialogue, identifier, &d);
  return d;
}

sw::MissionRecord& Universe::Mission(const std::string& identifier, int reward) {
  sw::MissionRecord& m = missions_.emplace_back();
  m.title = identifier;
  m.reward = reward;
  // The mission is listed in the universe and registered under its identifier, which is also its
  // title.
  g_.universe.missions.push_back(&m);
  Register(sw::kGuidMission, identifier, &m);
  return m;
}

sw::MissionStep& Universe::Step(sw::MissionRecord& mission, const std::string& type, const std::string& goodsKey,
                                const std::string& amount, const std::string& stationGuid) {
  sw::MissionStep& s = steps_.emplace_back();
  s.type = type;
  s.goodsKey = goodsKey;
  s.amount = amount;
  s.stationGuid = stationGuid;
  // Steps are appended, so a mission's steps keep the order in which they were built.
  mission.steps.push_back(&s);
  return s;
}

sw::FighterSpec& Universe::Fighter(sw::MissionRecord& mission, const std::string& type, const std::string& marker,
                                   const std::string& fighter, const std::string& number) {
  sw::FighterSpec& f = fighters_.emplace_back();
  f.type = type;
  f.markerIdentifier = marker;
  f.fighterIdentifier = fighter;
  f.number = number;
  // Fighter specs are appended in build order, as with the steps.
  mission.fighterSpecs.push_back(&f);
  return f;
}

}  // namespace swtest
