// A script builds a small scene through the global functions (world,
// camera, light, mesh, body), runs it, and reads it back; the engine sees
// what the script made, and takes back what it drops.
#include <gtest/gtest.h>

#include "engine/core/globals.h"
#include "engine/render/framework.h"
#include "engine/scene/entity.h"
#include "engine/scene/world.h"
#include "glue_fixture.h"

using namespace engine;

namespace {

class SceneScriptTest : public glue_test::GlueWindowTest {
 protected:
  SceneScriptTest() : GlueWindowTest(96, 64) {}
};

TEST_F(SceneScriptTest, AScriptBuildsASceneAndReadsItBack) {
  EXPECT_RUNS(R"(
    local world = CreateWorld()
    assert(world ~= nil and CurrentWorld() == world)
    SetWorldGravity(Vec3(0, -10, 0))

    local camera = CreateCamera()
    PositionEntity(camera, Vec3(0, 2, -8), 0)
    CameraClearColor(camera, Vec4(0.1, 0.2, 0.3, 1))
    CameraRange(camera, 0.5, 200)

    local light = CreatePointLight(25)
    PositionEntity(light, Vec3(2, 5, -2), 1)

    local cube = CreateCube()
    PositionEntity(cube, Vec3(1, 0.5, 2), 0)
    EntityColor(cube, Vec4(1, 0, 0, 1), 0)
    SetEntityKey(cube, 'name', 'crate')

    local ground = CreateBodyBox(10, 1, 10)
    PositionEntity(ground, Vec3(0, -1, 0), 0)
    local body = CreateBodyBox(1, 1, 1, nil)
    SetBodyMass(body, 2)
    PositionEntity(body, Vec3(0, 4, 0), 0)
    EntityParent(cube, body, 1)

    for i = 1, 30 do UpdateWorld(1) end
    RenderWorld(0)

    -- Read back through the globals and the objects.
    local p = EntityPosition(camera, 1)
    assert(p.x == 0 and p.y == 2 and p.z == -8)
    assert(camera.nearRange == 0.5 and camera.farRange == 200)
    assert(math.abs(camera.clscolor.z - 0.3) < 1e-6)
    assert(GetLightRange(light) == 25 and light:GetRange() == 25)
    assert(GetEntityKey(cube, 'name') == 'crate' and cube:GetKey('name') == 'crate')
    assert(GetParent(cube) == body and cube.parent == body and CountChildren(body) == 1)
    assert(GetEntityColor(cube).y == 0)
    assert(GetBodyMass(body) == 2)
    assert(EntityPosition(body, 1).y < 4, 'the body fell')
    assert(CountSurfaces(cube) == 1 and CountTriangles(GetSurface(cube, 1)) == 12)
    assert(cube.world == world and body.world == world)
    local names = {}
    local e = ListEnum(world.entities)
    local count = 0
    while e:HasNext() == 1 do local x = e:NextObject() count = count + 1 end
    assert(count >= 5)
    scene = { world = world, camera = camera, cube = cube, body = body }
    SetGlobalObject('crate', cube)
  )");
  // The engine sees the script's scene.
  TWorld* world = TWorld::Current();
  ASSERT_NE(world, nullptr);
  EXPECT_GE(world->cameras->Count(), 2);  // the camera and the light
  Object* crate = globals::GetObject("crate");
  ASSERT_NE(crate, nullptr);
  EXPECT_TRUE(crate->IsA(TEntity::StaticClass()));
  EXPECT_EQ(static_cast<TEntity*>(crate)->GetKey("name", ""), "crate");
  globals::SetObject("crate", nullptr);
}

// What a script drops goes at the next collections, also when it holds
// itself: a world with entities and bodies, a framework with its layers'
// worlds and cameras, a buffer.
TEST_F(SceneScriptTest, WorldsFrameworksAndBuffersAScriptDropsAreReclaimed) {
  const std::size_t before = TWorld::Live().size();
  EXPECT_RUNS(R"(
    for i = 1, 12 do
      local world = CreateWorld()
      local cube = CreateCube()
      EntityParent(CreatePivot(), cube, 0)
      SetBodyMass(CreateBodyBox(1, 1, 1), 1)
      UpdateWorld(1)
      local framework = CreateFramework()
      local buffer = CreateBuffer(32, 16, 1)
      SetBuffer(buffer)
      SetBuffer(BackBuffer())
      RenderFramework()
    end
    collectgarbage()
  )");
  Collector::Collect();
  // The last framework stays current, with its three worlds.
  EXPECT_EQ(TWorld::Live().size(), before + 3);
  ASSERT_NE(TFramework::Current(), nullptr);
  TFramework::Current()->Free();
}

TEST_F(SceneScriptTest, ACameraSetThroughItsMethodsReadsBackThroughItsFields) {
  EXPECT_RUNS(R"(
    CreateWorld()
    local camera = CreateCamera()
    camera:SetZoom(4)
    assert(camera.zoom == 4 and camera.theta == 0.25)
    camera:SetViewRange(0.5, 60)
    assert(camera.nearRange == 0.5 and camera.farRange == 60)
  )");
}

}  // namespace
