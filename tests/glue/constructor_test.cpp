// The constructor globals: each makes an object (or value) of its class
// that the engine has not set up, and every method a script can reach on it
// may be called with no arguments: it answers, does nothing, or raises a
// script error, and never brings the process down.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/platform/graphics.h"
#include "engine/scene/world.h"
#include "engine/script/lua_api.h"
#include "glue_fixture.h"
#include "support/test_world.h"

using namespace engine;

namespace {

struct Constructed {
  std::string cls, constructor;
};

// Every class with its constructor global, from the written list.
std::vector<Constructed> Constructors() {
  std::vector<Constructed> out;
  std::ifstream in(GLUE_MANIFEST);
  std::string kind, name, base, ctor;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    if (s >> kind >> name >> base >> ctor && kind == "class") out.push_back({name, ctor});
  }
  return out;
}

// The methods a script reaches on an instance of cls: its class tables and
// its bases', and the three root methods.
std::set<std::string> ReachableMethods(lua_State* L, const ClassInfo& cls) {
  std::set<std::string> names{"ToString", "Compare", "SendMessage"};
  for (const ClassInfo* c = &cls; c; c = c->base) {
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(c));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      while (lua_next(L, -2)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1)) names.insert(lua_tostring(L, -2));
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
  }
  return names;
}

class ConstructorTest : public glue_test::GlueTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::OpenGraphics(64, 48, 0, 0, platform::kBackBuffer | platform::kDepthBuffer));
    world = test_support::OpenWorld();
    ASSERT_TRUE(world);
    GlueTest::SetUp();
  }
  void TearDown() override {
    GlueTest::TearDown();
    test_support::CloseWorld(world);
    platform::CloseGraphics();
  }
  Ref<TWorld> world;
};

TEST_F(ConstructorTest, EveryMethodOfEveryNewObjectSurvivesACallWithNoArguments) {
  for (const Constructed& c : Constructors()) {
    SCOPED_TRACE(c.constructor);
    const ClassInfo* cls = class_registry::Find(c.cls);
    ASSERT_NE(cls, nullptr);
    std::string calls = "local o = " + c.constructor + "()\nassert(o ~= nil)\n";
    for (const std::string& m : ReachableMethods(state->L, *cls))
      calls += "pcall(o." + m + ", o)\n";
    // The object is still there and answers afterwards.
    calls += "assert(o:ToString() ~= nil)\n";
    EXPECT_RUNS(calls);
    Collector::Collect();
  }
}

// Objects the engine did not set up join nothing and answer zeros.
TEST_F(ConstructorTest, ObjectsNotSetUpJoinNoWorldAndAnswerZeros) {
  const int entities = world->entities->Count();
  EXPECT_RUNS(R"(
    local e = NewTEntity()
    assert(e.world == nil, 'joined a world')
    assert(e:CountChildren() == 0)
    assert(e:GetPosition(1) == nil)
    assert(e:Hidden() == 0)
    local t = NewTTerrain()
    assert(t:GetHeight(3, 4) == 0)
    assert(t:GetElevation(1, 2) == 0)
    local c = NewTCamera()
    assert(c:FromWorld(Vec3(1, 2, 3)) == nil)
    c:Render()
    local w = NewTWorld()
    assert(w:ActiveBodies() == 0)
    assert(w:Update(1) == 0)
    assert(NewTModelRef():Instance() == nil)
    assert(NewTBuffer():Width() == 0)
    assert(NewTTexture():Name() == '')
    -- A function given such an object does nothing either.
    PositionEntity(NewTPivot(), Vec3(1, 2, 3), 0)
    assert(CountChildren(NewTMesh()) == 0)
  )");
  EXPECT_EQ(world->entities->Count(), entities);
  EXPECT_EQ(TWorld::Current(), world.get());
}

}  // namespace
