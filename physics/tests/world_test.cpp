// Stepping, callbacks, contacts, sleep and deferred changes.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "physics_fixture.h"

using namespace physics_test;

namespace {

// Counts and state the callbacks below record.
struct Record {
  // Reset to these defaults in SetUp; the callbacks raise the counters and read the switches, so a
  // test flips a switch between steps.
  int transforms = 0;
  int pairTests = 0;
  int contactCalls = 0;
  // PairTest returns this unchanged; the test that sets it to 0 expects the resting box to fall
  // through the floor from that step on.
  int pairResult = 1;
  bool removeAll = false;
  bool removeFirst = false;
  int countBefore = 0, countAfter = 0;
  // A negative value tells Contacts to leave the engine's elasticity untouched; the same holds for
  // friction below.
  float elasticity = -1;
  float friction = -1;
  // Face attribute of the last contact Contacts walked; stays -1 if no contact was ever reported.
  int attribute = -1;
  std::vector<std::array<float, 6>> contacts;  // position, normal
  // Last matrix Transform received for each body; a body never reported has no entry, which the
  // destroy test checks with count.
  std::map<const NewtonBody*, Matrix> reported;
  // Set by DropBox to the last box it made, so Contacts can tell which side of the joint is the
  // box.
  const NewtonBody* box = nullptr;
  float boxNormalY = 0;
};
// The callbacks are plain functions, so they share this one global; SetUp overwrites it before
// every test.
Record g;

// Overwrites the body's entry on each call, so after several steps reported holds only the latest
// matrix.
void Transform(const NewtonBody* body, const float* m, int) {
  ++g.transforms;
  Matrix copy;
  std::copy(m, m + 16, copy.begin());
  g.reported[body] = copy;
}

// The material pair data registered in SetUp must come back here as &g.
int PairTest(const NewtonMaterial* material, const NewtonBody*, const NewtonBody*, int) {
  ++g.pairTests;
  EXPECT_EQ(NewtonMaterialGetMaterialPairUserData(material), &g);
  return g.pairResult;
}

// Runs once per contact joint: records each contact's position and normal, applies any elasticity
// or friction override, and removes contacts when asked, noting the count before and after.
int Contacts(const NewtonJoint* joint, float, int) {
  ++g.contactCalls;
  g.countBefore = NewtonContactJointGetContactCount(joint);
  const NewtonBody* b0 = NewtonJointGetBody0(joint);
  NewtonContact* first = NewtonContactJointGetFirstContact(joint);
  for (NewtonContact* c = first; c;) {
    // The next contact is fetched before c may be removed, so the walk never asks a removed
    // contact for its successor.
    NewtonContact* next = NewtonContactJointGetNextContact(joint, c);
    NewtonMaterial* m = NewtonContactGetMaterial(c);
    std::array<float, 6> pn{};
    NewtonMaterialGetContactPositionAndNormal(m, pn.data(), pn.data() + 3);
    g.contacts.push_back(pn);
    // The normal points from body 1 to body 0: up when the box is body 0.
    g.boxNormalY = b0 == g.box ? pn[4] : -pn[4];
    if (g.elasticity >= 0) NewtonMaterialSetContactElasticity(m, g.elasticity);
    if (g.friction >= 0)
      for (int i : {0, 1}) NewtonMaterialSetContactFrictionCoef(m, g.friction, g.friction, i);
    g.attribute = NewtonMaterialGetContactFaceAttribute(m);
    // With removeFirst only the head contact of each joint goes, so countAfter is countBefore
    // minus one.
    if (g.removeAll || (g.removeFirst && c == first))
      NewtonContactJointRemoveContact(joint, c);
    c = next;
  }
  g.countAfter = NewtonContactJointGetContactCount(joint);
  return 1;
}

class World : public PhysicsTest {
 protected:
  // g is reset before the callbacks are registered, so counts from an earlier test never leak into
  // this one.
  void SetUp() override {
    PhysicsTest::SetUp();
    g = Record{};
    NewtonMaterialSetCollisionCallback(world_, 0, 0, &g, PairTest, Contacts);
    // Mass 0 makes the floor static.
    floor_ = Body(TreeFloor(20), Translation(0, 0, 0), 0);
  }
  // A 1-unit box of mass 1 resting on the floor (or dropped from y).
  NewtonBody* DropBox(float y = 2) {
    NewtonBody* b = Body(Box(1, 1, 1), Translation(0, y, 0), 1);
    // Only DropBox bodies get the transform callback, so g.transforms and g.reported track these
    // boxes alone.
    NewtonBodySetTransformCallback(b, Transform);
    g.box = b;
    return b;
  }
  NewtonBody* floor_ = nullptr;
};

}  // namespace

TEST_F(World, OneUpdateIsOneFixedStepAndReportsTheMoves) {
  NewtonBody* box = DropBox(5);
  Step();
  // Exactly one step of 1/60 s under gravity: no sub-steps, no interpolation.
  EXPECT_NEAR(VelocityOf(box)[1], kGravity * kStep, 1e-4);
  // One fixed step calls the transform callback once, with the matrix the body has after it.
  EXPECT_EQ(g.transforms, 1);
  EXPECT_EQ(g.reported[box], MatrixOf(box));
  // Index 13 is the y of the translation; 12, 13 and 14 hold x, y and z.
  EXPECT_LT(MatrixOf(box)[13], 5.0f);
}

TEST_F(World, BoxFallsAndLandsOnATreeFloor) {
  NewtonBody* box = DropBox(2);
  Step(60);
  auto p = PositionOf(box);
  // A unit box resting on a floor at y 0 has its centre at y 0.5.
  EXPECT_NEAR(p[1], 0.5f, 0.05f);
  EXPECT_NEAR(p[0], 0.0f, 0.05f);
  EXPECT_GT(g.contactCalls, 0);
  // Positive after the flip in Contacts, so the normal pointed up into the box.
  EXPECT_GT(g.boxNormalY, 0.9f);
  // The floor's face attributes reach the contacts; its material pair data too.
  ASSERT_FALSE(g.contacts.empty());
  // Index 1 is the contact position's y, which lies on the floor surface at 0.
  EXPECT_NEAR(g.contacts.back()[1], 0.0f, 0.05f);
}

TEST_F(World, PairTestIsAskedEveryStepAndZeroDropsCachedContacts) {
  // Starting at 0.5 the box already rests on the floor; with auto sleep off the test expects the
  // pair to be tested every step.
  NewtonBody* box = DropBox(0.5f);
  NewtonBodySetAutoSleep(box, 0);
  Step(30);
  ASSERT_NEAR(PositionOf(box)[1], 0.5f, 0.05f);
  int before = g.pairTests;
  Step(10);
  EXPECT_GE(g.pairTests - before, 10);  // once per step for the touching pair
  g.pairResult = 0;
  Step(1);
  EXPECT_LT(VelocityOf(box)[1], -0.1f);  // nothing holds it from this step on
  Step(30);
  // Below -0.5 the box lies wholly under the floor.
  EXPECT_LT(PositionOf(box)[1], -0.5f);
}

TEST_F(World, ContactsCallbackCanRemoveContacts) {
  NewtonBody* box = DropBox(0.5f);
  NewtonBodySetAutoSleep(box, 0);
  Step(30);
  // A resting box must report more than one contact for the count to drop by exactly one in this
  // step.
  g.removeFirst = true;
  Step(1);
  EXPECT_GT(g.countBefore, 1);
  EXPECT_EQ(g.countAfter, g.countBefore - 1);
  g.removeFirst = false;
  // Removing every contact each step leaves the box unsupported, so over 40 steps it drops below
  // the floor.
  g.removeAll = true;
  Step(40);
  EXPECT_LT(PositionOf(box)[1], -0.5f);
}

TEST_F(World, ContactsCallbackSetsElasticity) {
  // Each run drops a radius-0.5 sphere from y 3 and returns the highest y it reaches in the 40
  // steps after landing; its resting height is 0.5, so a dead ball stays near that.
  auto bounce = [&](float elasticity) {
    g.elasticity = elasticity;
    NewtonBody* ball = Body(Keep(NewtonCreateSphere(world_, 0.5f, 0.5f, 0.5f, 0, nullptr)), Translation(0, 3, 0), 1);
    float top = 0;
    Step(50);  // falls and hits the floor
    for (int i = 0; i < 40; ++i) {
      Step();
      top = std::max(top, PositionOf(ball)[1]);
    }
    // Destroying the ball leaves only the floor for the next run, which sets its own elasticity.
    NewtonDestroyBody(world_, ball);
    return top;
  };
  float dead = bounce(0), lively = bounce(1);
  EXPECT_LT(dead, 0.7f);
  EXPECT_GT(lively, 1.5f);
}

TEST_F(World, ContactsCallbackSetsFriction) {
  // Each run lets a resting box settle for 10 steps, then pushes it at 4 units/s along x for 60
  // steps, one second: without friction it covers nearly 4 units.
  auto slide = [&](float friction) {
    g.friction = friction;
    NewtonBody* b = Body(Box(1, 1, 1), Translation(0, 0.5f, 0), 1);
    Step(10);
    float v[3] = {4, 0, 0};
    NewtonBodySetVelocity(b, v);
    Step(60);
    float x = PositionOf(b)[0];
    NewtonDestroyBody(world_, b);
    return x;
  };
  EXPECT_GT(slide(0), 3.5f);
  EXPECT_LT(slide(1), 1.0f);
}

TEST_F(World, ContactsReportTheHeightFieldCellAttribute) {
  NewtonDestroyBody(world_, floor_);
  // An 8 by 8 grid of zero heights; the test expects each cell's byte in visible to come back as
  // the contact face attribute.
  std::vector<unsigned short> flat(64, 0);
  std::vector<unsigned char> visible(64, 0xFF);
  visible[3 + 3 * 8] = 0;  // the cell under x, z = 3.5
  NewtonCollision* ground =
      Keep(NewtonCreateHeightFieldCollision(world_, 8, 8, 0, flat.data(), visible.data(), 1, 0.01f, 0));
  NewtonCreateBody(world_, ground, Translation(0, 0, 0).data());
  NewtonCollision* ball = Keep(NewtonCreateSphere(world_, 0.2f, 0.2f, 0.2f, 0, nullptr));
  // Over cell (1, 1), whose byte is 0xFF; starting at 0.25, the radius-0.2 sphere has 0.05 to
  // fall.
  NewtonBody* a = Body(ball, Translation(1.5f, 0.25f, 1.5f), 1);
  Step(20);
  EXPECT_EQ(g.attribute, 0xFF);
  NewtonDestroyBody(world_, a);
  // The same shape makes a second ball over cell (3, 3), the one set to 0.
  Body(ball, Translation(3.5f, 0.25f, 3.5f), 1);
  Step(20);
  EXPECT_EQ(g.attribute, 0);
}

TEST_F(World, RestingBodiesSleepUnlessAutoSleepIsOff) {
  NewtonBody* sleeper = DropBox(0.5f);
  // At x 3 this box does not touch the sleeper, so each keeps its own sleep state.
  NewtonBody* awake = Body(Box(1, 1, 1), Translation(3, 0.5f, 0), 1);
  NewtonBodySetAutoSleep(awake, 0);
  // Five seconds at 1/60 s per step.
  Step(300);
  EXPECT_EQ(NewtonBodyGetSleepState(sleeper), 1);
  EXPECT_EQ(NewtonBodyGetSleepState(awake), 0);
  EXPECT_EQ(NewtonBodyGetSleepState(floor_), 1);  // static bodies count as asleep

  // A sleeping body gets no force callback and does not move; waking it does.
  float v[3] = {0, 5, 0};
  // Freeze state 0 wakes the body; a velocity of 5 up then lifts it above its rest height in one
  // step.
  NewtonBodySetFreezeState(sleeper, 0);
  NewtonBodySetVelocity(sleeper, v);
  Step();
  EXPECT_GT(PositionOf(sleeper)[1], 0.55f);
  // Freezing again stops it: the exact equality below holds only if no step moves it.
  NewtonBodySetFreezeState(sleeper, 1);
  EXPECT_EQ(NewtonBodyGetFreezeState(sleeper), 1);
  float y = PositionOf(sleeper)[1];
  Step(10);
  EXPECT_EQ(PositionOf(sleeper)[1], y);
}

TEST_F(World, MorePairsThanTheWorldPoolsCollideAndPartCleanly) {
  // Forty boxes in one spot: 780 touching pairs, far more than the world
  // keeps ready-made room for; the rest take theirs from the heap.
  std::vector<NewtonBody*> boxes;
  // Offsets of 0.02 along x keep all forty overlapping at once, high above the floor.
  for (int i = 0; i < 40; ++i) boxes.push_back(Body(Box(1, 1, 1), Translation(0.02f * i, 10, 0), 1));
  Step();
  // Each touching pair reaches Contacts at least once in the first step.
  EXPECT_GE(g.contactCalls, 40 * 39 / 2);
  // They push apart, and the pairs that part give their room back.
  Step(60);
  EXPECT_GT(PositionOf(boxes.back())[0] - PositionOf(boxes.front())[0], 2.0f);
  for (NewtonBody* b : boxes) NewtonDestroyBody(world_, b);
  // A step after destroying all the boxes runs with their pairs gone.
  Step();
}

namespace {
// Bodies the first DestroyOthers call destroys; clearing the list makes later calls destroy
// nothing.
std::vector<const NewtonBody*> g_victims;
const NewtonWorld* g_world = nullptr;
int g_destroyCalls = 0;

// Set as a force callback, so it runs while the step is in progress.
void DestroyOthers(const NewtonBody* body, float t, int thread) {
  Gravity(body, t, thread);
  for (const NewtonBody* v : g_victims) NewtonDestroyBody(g_world, v);
  g_victims.clear();
  ++g_destroyCalls;
}

// Asks for mass 0 from inside the step; the test below expects the box still to move in that step.
void BecomeStatic(const NewtonBody* body, float t, int thread) {
  Gravity(body, t, thread);
  NewtonBodySetMassMatrix(body, 0, 0, 0, 0);
}
}  // namespace

TEST_F(World, BodiesDestroyedInsideACallbackGoAtTheEndOfTheStep) {
  NewtonBody* killer = Body(Box(1, 1, 1), Translation(5, 3, 0), 1);
  NewtonBody* victim = DropBox(0.5f);
  // self is in the victim list, so it may be destroyed by its own callback.
  NewtonBody* self = Body(Box(1, 1, 1), Translation(-5, 3, 0), 1);
  NewtonBodySetForceAndTorqueCallback(killer, DestroyOthers);
  NewtonBodySetForceAndTorqueCallback(self, DestroyOthers);
  g_world = world_;
  g_victims = {victim, self};
  int count = NewtonWorldGetBodyCount(world_);
  Step();
  // victim and self are gone; killer stays.
  EXPECT_EQ(NewtonWorldGetBodyCount(world_), count - 2);
  EXPECT_EQ(g.reported.count(victim), 0u);  // destroyed bodies are not reported
  // Using the destroyed handles logs a stale message to stderr and does nothing; GetUserData
  // returns null.
  testing::internal::CaptureStderr();
  NewtonBodySetMatrix(victim, Translation(0, 0, 0).data());
  EXPECT_EQ(NewtonBodyGetUserData(self), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NewtonBodySetMatrix: stale"), std::string::npos) << err;
  EXPECT_NE(err.find("NewtonBodyGetUserData: stale"), std::string::npos) << err;
  // Further steps destroy nothing more.
  Step(5);
  EXPECT_EQ(NewtonWorldGetBodyCount(world_), count - 2);
}

TEST_F(World, MassChangedInsideACallbackAppliesAfterTheStep) {
  NewtonBody* box = DropBox(5);
  NewtonBodySetForceAndTorqueCallback(box, BecomeStatic);
  Step();
  float y = PositionOf(box)[1];
  EXPECT_LT(y, 5.0f);  // moved in the step in which the change was asked
  float mass = 1;
  NewtonBodyGetMassMatrix(box, &mass, nullptr, nullptr, nullptr);
  // The mass reads back 0 once the step is over.
  EXPECT_EQ(mass, 0);
  Step(10);
  // As a static body it no longer moves, so the y matches exactly.
  EXPECT_EQ(PositionOf(box)[1], y);
}

TEST_F(World, CentreOfMassIsWhereTheBodyTurns) {
  NewtonBody* b = Body(Box(1, 1, 1), Translation(0, 10, 0), 1);
  // No force callback means no gravity; zero angular damping keeps the spin constant.
  NewtonBodySetForceAndTorqueCallback(b, nullptr);
  float none[3] = {0, 0, 0};
  NewtonBodySetAngularDamping(b, none);
  float com[3] = {1, 0, 0};
  NewtonBodySetCentreOfMass(b, com);
  EXPECT_EQ(MatrixOf(b), Translation(0, 10, 0));  // the matrix stays the body's origin
  float omega[3] = {0, 0, 3.14159265f};  // half a turn per second about z
  NewtonBodySetOmega(b, omega);
  // 60 steps of 1/60 s is one second, a turn of pi: the origin's offset from the centre, (-1, 0,
  // 0), becomes (1, 0, 0).
  Step(60);
  Matrix m = MatrixOf(b);
  // The centre of mass (1, 10, 0) stays; the origin swung round it to (2, 10, 0).
  EXPECT_NEAR(m[12], 2.0f, 0.05f);
  EXPECT_NEAR(m[13], 10.0f, 0.05f);
  float back[3];
  NewtonBodyGetCentreOfMass(b, back);
  EXPECT_EQ(back[0], 1.0f);
}

TEST_F(World, ContinuousCollisionStopsFastSmallBodies) {
  // The wall spans x 9.95 to 10.05.
  NewtonBody* wall = Body(Box(0.1f, 10, 10), Translation(10, 5, 0), 0);
  (void)wall;
  auto shoot = [&](unsigned ccd) {
    // A radius-0.05 sphere of mass 0.1 with no force callback flies straight.
    NewtonBody* bullet = Body(Keep(NewtonCreateSphere(world_, 0.05f, 0.05f, 0.05f, 0, nullptr)), Translation(0, 5, 0), 0.1f);
    NewtonBodySetForceAndTorqueCallback(bullet, nullptr);
    NewtonBodySetContinuousCollisionMode(bullet, ccd);
    EXPECT_EQ(NewtonBodyGetContinuousCollisionMode(bullet), int(ccd));
    // Step ends fall at x 9.5, 19 and 28.5, skipping the wall between the first two.
    float v[3] = {570, 0, 0};  // 9.5 units a step: no step ends inside the wall
    NewtonBodySetVelocity(bullet, v);
    Step(3);
    float x = PositionOf(bullet)[0];
    NewtonDestroyBody(world_, bullet);
    return x;
  };
  // Without continuous collision the bullet passes through; with it the bullet stops short of the
  // wall.
  EXPECT_GT(shoot(0), 10.5f);
  EXPECT_LT(shoot(1), 10.0f);
}

TEST_F(World, BodiesLeavingTheWorldFreeze) {
  float lo[3] = {-50, -50, -50}, hi[3] = {50, 50, 50};
  // The test expects bodies to freeze once they leave this box of side 100.
  NewtonSetWorldSize(world_, lo, hi);
  NewtonBody* b = Body(Box(1, 1, 1), Translation(0, 30, 20), 1);
  float v[3] = {0, 0, 100};
  // At 100 units/s from z 20 it reaches z 50 after 0.3 s, about 18 steps, well within the 60.
  NewtonBodySetVelocity(b, v);
  Step(60);
  EXPECT_EQ(NewtonBodyGetFreezeState(b), 1);
  EXPECT_LT(PositionOf(b)[2], 60.0f);
}

TEST_F(World, BodiesAreListedInCreationOrderAndByBox) {
  NewtonBody* a = Body(Box(1, 1, 1), Translation(0, 5, 0), 1);
  NewtonBody* b = Body(Box(1, 1, 1), Translation(10, 5, 0), 1);
  std::vector<const NewtonBody*> order;
  for (NewtonBody* i = NewtonWorldGetFirstBody(world_); i; i = NewtonWorldGetNextBody(world_, i)) order.push_back(i);
  // The floor comes first because SetUp creates it before any test body.
  EXPECT_EQ(order, (std::vector<const NewtonBody*>{floor_, a, b}));
  std::vector<const NewtonBody*> found;
  // The query box spans y 4 to 6, around b at (10, 5, 0) but away from a at x 0 and from the floor
  // at y 0.
  float lo[3] = {8, 4, -1}, hi[3] = {12, 6, 1};
  // The lambda captures nothing, so it converts to the plain callback; found reaches it through
  // the void pointer.
  NewtonWorldForEachBodyInAABBDo(
      world_, lo, hi, [](const NewtonBody* body, void* out) { static_cast<decltype(found)*>(out)->push_back(body); },
      &found);
  EXPECT_EQ(found, (std::vector<const NewtonBody*>{b}));
}

TEST_F(World, StaleAndForeignHandlesAreLoggedNoOps) {
  NewtonCollision* box = Box(1, 1, 1);
  NewtonBody* b = Body(box, Translation(0, 5, 0), 1);
  NewtonDestroyBody(world_, b);
  testing::internal::CaptureStderr();
  float m[16] = {};
  NewtonBodyGetMatrix(b, m);
  // A live collision shape passed as a body is logged as stale, like a destroyed body.
  NewtonBodySetVelocity(reinterpret_cast<const NewtonBody*>(box), m);  // a collision is not a body
  NewtonUpdate(reinterpret_cast<const NewtonWorld*>(0x1234), kStep);
  NewtonDestroyBody(world_, nullptr);  // nothing to destroy: silent
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NewtonBodyGetMatrix: stale"), std::string::npos) << err;
  EXPECT_NE(err.find("NewtonBodySetVelocity: stale"), std::string::npos) << err;
  EXPECT_NE(err.find("NewtonUpdate: stale"), std::string::npos) << err;
  EXPECT_EQ(err.find("NewtonDestroyBody"), std::string::npos) << err;
  // The stale GetMatrix wrote nothing into m.
  EXPECT_EQ(m[0], 0);
}

TEST(PhysicsLibrary, ExportsEveryListedNameUnderBothLibraryNames) {
  // The libraries are looked up beside the test executable.
  auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  for (const char* file : {"libphysics.so", "libjointlibrary.so"}) {
    // RTLD_NOW binds every symbol at load, so an unresolved reference fails dlopen here rather
    // than at a later call.
    void* lib = dlopen((dir / file).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
// Each listed function expands to one dlsym check by name, so both libraries must export every
// name in both lists.
#define CHECK_NAME(result, name, params) EXPECT_NE(dlsym(lib, #name), nullptr) << #name;
    PHYSICS_FUNCTIONS(CHECK_NAME)
    JOINT_LIBRARY_FUNCTIONS(CHECK_NAME)
#undef CHECK_NAME
    dlclose(lib);
  }
}
