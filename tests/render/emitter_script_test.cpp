// The emitter and corona commands from Lua: creation with and without the
// optional arguments, the switches and setters, the emitter's methods and
// fields, and a wrong object where an emitter belongs.
#include <gtest/gtest.h>

#include <string>

#include "emitter_fixture.h"
#include "engine/render/corona.h"
#include "engine/scene/pivot.h"
#include "engine/scene/world.h"
#include "engine/script/lua_state.h"

namespace emitter_test {
namespace {

// Fixture for driving emitters and coronas through Lua. Run clears the recorded error, runs the
// chunk and puts the stack back to its old size. Global reads a named global and downcasts it, so
// a missing global or one of another kind gives an empty Ref.
class EmitterScript : public EmitterTest {
 protected:
  void SetUp() override {
    EmitterTest::SetUp();
    // The script state is made with the world, so it can only be fetched after the base SetUp has
    // opened the world.
    lua_ = script::EngineLuaState();
    ASSERT_NE(lua_, nullptr) << "world creation makes the script state";
  }
  void TearDown() override {
    // The script's handles go with a collection, before the world does.
    if (lua_) lua_->DoString("e = nil c = nil p = nil collectgarbage()");
    EmitterTest::TearDown();
  }
  // Runs a chunk; "" when it succeeded, else the error recorded.
  std::string Run(const std::string& code) {
    // The recorded error is cleared first so that a failure left over from an earlier chunk is
    // never reported for this one.
    script::SetLastLuaError(nullptr);
    // Saving the stack size and restoring it after DoString, on success or failure, stops values
    // left by one chunk from piling up across calls.
    const int size = lua_->StackSize();
    const int ok = lua_->DoString(code);
    lua_->SetStackSize(size);
    if (ok) return {};
    // A failed chunk with no recorded error still returns a non-empty text, so checks against ""
    // still see the failure.
    return script::LastLuaError() ? script::LastLuaError()->fulltext : "(no error recorded)";
  }
  template <class T>
  Ref<T> Global(const char* name) {
    Ref<Object> o = lua_->GetObject(name);
    // dynamic_cast yields null for a global of another kind, which is how the refusal test sees
    // that no emitter was made.
    return Ref<T>(dynamic_cast<T*>(o.get()));
  }

  // Not owned by the fixture. It stays null if SetUp fails, which is why TearDown checks it.
  script::TLuaState* lua_ = nullptr;
};

TEST_F(EmitterScript, CreatesAndTunesAnEmitter) {
  ASSERT_EQ(Run("e = CreateEmitter(12, 800)\n"
                "SetEmitterRadius(e, 0.25, 0.5)\n"
                "SetEmitterWaver(e, 2)\n"
                "SetEmitterRotationSpeed(e, 3)\n"
                "PauseEmitter(e) paused = EmitterPaused(e)\n"),
            "");
  Ref<TEmitter> e = Global<TEmitter>("e");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->intensity, 12);
  EXPECT_EQ(e->lifetime, 800);
  // Only the count and lifetime were passed, so the velocity, cycle mode and parent checked here
  // are the command's defaults.
  EXPECT_EQ(e->velocity, (TVec3{0, 1, 0})) << "no velocity given";
  EXPECT_EQ(e->cyclemode, TEmitter::kContinuous);
  EXPECT_EQ(e->parent, nullptr);
  EXPECT_EQ(e->radius1, 0.25f);
  EXPECT_EQ(e->radius2, 0.5f);
  EXPECT_EQ(e->waver, 2);
  EXPECT_EQ(e->rotationspeed, 3);
  EXPECT_EQ(lua_->GetInt("paused"), 1);
  ASSERT_EQ(Run("ResumeEmitter(e) paused = EmitterPaused(e)"), "");
  EXPECT_EQ(lua_->GetInt("paused"), 0);
}

TEST_F(EmitterScript, CreatesAFireOnceEmitterUnderAParentWithNoVelocityGiven) {
  Ref<TPivot> parent = CreatePivot(nullptr);
  parent->SetPositionf(1, 2, 3, 1);
  lua_->SetObject("p", parent.get());
  // The nil velocity falls back to the default, and cycle mode 1 is the fire-once mode.
  ASSERT_EQ(Run("e = CreateEmitter(4, 500, nil, 1, p)"), "");
  Ref<TEmitter> e = Global<TEmitter>("e");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cyclemode, TEmitter::kFireOnce);
  EXPECT_EQ(e->parent, parent.get());
  EXPECT_EQ(e->velocity, (TVec3{0, 1, 0}));
  // Made under the pivot, the emitter's matrix carries the parent's position (1, 2, 3).
  EXPECT_EQ(e->mat.Translation(), (TVec3{1, 2, 3}));
}

TEST_F(EmitterScript, TheEmittersMethodsAndFields) {
  ASSERT_EQ(Run("e = CreateEmitter(3, 1000)\n"
                "e:SetRadius(1, 2) e:SetWaver(0.5) e:SetRotationSpeed(4) e:SetAcceleration(Vec3(0, -9, 1))\n"
                "e:Pause() a = e:IsPaused() e:Resume() b = e:IsPaused()\n"
                "e.radius1 = 1.5 w = e.waver\n"),
            "");
  Ref<TEmitter> e = Global<TEmitter>("e");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->radius1, 1.5f);
  EXPECT_EQ(e->radius2, 2);
  EXPECT_EQ(e->rotationspeed, 4);
  EXPECT_EQ(e->acceleration, (TVec3{0, -9, 1}));
  EXPECT_EQ(lua_->GetInt("a"), 1);
  EXPECT_EQ(lua_->GetInt("b"), 0);
  EXPECT_FLOAT_EQ(lua_->GetFloat("w"), 0.5f);
}

TEST_F(EmitterScript, ResetEmitterStaggersTheParticlesAgain) {
  ASSERT_EQ(Run("e = CreateEmitter(5, 1000)"), "");
  Ref<TEmitter> e = Global<TEmitter>("e");
  ASSERT_TRUE(e);
  // 90 steps is a lifetime and a half, since 60 steps make 1000 ms, so all five particles have had
  // their staggered first spawn.
  Steps(*e, 90);
  ASSERT_EQ(CountShown(*e), 5);
  ASSERT_EQ(Run("ResetEmitter(e)"), "");
  EXPECT_EQ(e->needsReset, 0);
  EXPECT_EQ(CountShown(*e), 0) << "every particle waits for its first spawn again";
  // Particle 0 is staggered furthest: it waits 1000 * (5 - 0) / 5 = 1000 ms, so its age is set
  // back to -1000.
  EXPECT_FLOAT_EQ(e->particleLife[0], -1000);
}

TEST_F(EmitterScript, CreatesAndSizesACorona) {
  ASSERT_EQ(Run("c = CreateCorona() SetCoronaRadius(c, 2, -1)"), "");
  Ref<TCorona> c = Global<TCorona>("c");
  ASSERT_TRUE(c);
  EXPECT_TRUE(world_->coronas->Contains(c.get()));
  EXPECT_EQ(c->radius1, 2);
  // A negative second radius makes radius2 copy radius1.
  EXPECT_EQ(c->radius2, 2);
}

TEST_F(EmitterScript, AnObjectOfAnotherKindIsAScriptError) {
  ASSERT_EQ(Run("c = CreateCorona()"), "");
  for (const char* code : {"PauseEmitter(c)", "SetEmitterRadius(c, 1, 2)", "EmitterPaused(nil)"}) {
    SCOPED_TRACE(code);
    EXPECT_NE(Run(code), "");
  }
  ASSERT_EQ(Run("e = CreateEmitter(2, 100)"), "");
  EXPECT_NE(Run("SetCoronaRadius(e, 1, 1)"), "");
}

// A count no emitter can hold is refused where the emitter is made: a
// script error naming the count, nothing made, and the world updates on.
TEST_F(EmitterScript, ACountItCannotHoldIsRefusedAndTheWorldUpdatesOn) {
  const int emitters = world_->emitters->Count();
  // 4194305 is one more than the largest count the message names.
  for (const char* count : {"2147483647", "100000000", "4194305"}) {
    const std::string error = Run(std::string("e = CreateEmitter(") + count + ", 1000)");
    EXPECT_NE(error.find(std::string("An emitter cannot hold ") + count + " particles (at most 4194304)"),
              std::string::npos)
        << error;
    EXPECT_FALSE(Global<TEmitter>("e")) << count;
    EXPECT_EQ(world_->emitters->Count(), emitters) << count;
  }
  ASSERT_EQ(Run("e = CreateEmitter(8, 1000)"), "");
  // Each Update(1.0f) is one fixed step, so particle 0 ages from -1000 by three steps.
  for (int i = 0; i < 3; ++i) world_->Update(1.0f);
  Ref<TEmitter> e = Global<TEmitter>("e");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Count(), 8);
  EXPECT_FLOAT_EQ(e->particleLife[0], 3 * TEmitter::kStepMs - 1000);
}

}  // namespace
}  // namespace emitter_test
