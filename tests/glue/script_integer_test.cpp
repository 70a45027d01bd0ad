// Integers from a script that the engine carries into arithmetic: the
// largest and smallest ints, a thread past the active-body table and a
// triangle past the last, are answered or refused without overflowing (the
// sanitizer build checks the arithmetic itself).

#include "engine/scene/body.h"
#include "engine/scene/world.h"
#include "glue/glue_fixture.h"

namespace {

using namespace engine;

class ScriptIntegers : public glue_test::GlueWindowTest {
 protected:
  void SetUp() override {
    GlueWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Run("world = CreateWorld()"), "");
  }
};

// A thread past the table's rows finds no place: the body is not marked
// active and no row grows.
TEST_F(ScriptIntegers, AThreadPastTheActiveBodyTableIsNoPlace) {
  ASSERT_EQ(Run("b = CreateBodyBox(1, 1, 1) b:AddToActiveList(65536)"), "");
  Ref<Object> o = state->GetObject("b");
  auto* body = dynamic_cast<TBody*>(o.get());
  ASSERT_NE(body, nullptr);
  for (const char* thread : {"65536", "2147483647", "-2147483648", "8"}) {
    ASSERT_EQ(Run(std::string("b:AddToActiveList(") + thread + ")"), "") << thread;
    EXPECT_EQ(body->isactive, 0) << thread;
  }
  EXPECT_EQ(body->world->ActiveBodies(), 0);
  // The last row still takes it.
  ASSERT_EQ(Run("b:AddToActiveList(7)"), "");
  EXPECT_EQ(body->isactive, 1);
  EXPECT_EQ(body->world->ActiveBodies(), 1);
}

struct IntegerCase {
  const char* name;
  const char* code;
};

class ScriptIntegerCases : public ScriptIntegers, public testing::WithParamInterface<IntegerCase> {};

TEST_P(ScriptIntegerCases, AreAnsweredWithoutOverflow) { EXPECT_EQ(Run(GetParam().code), ""); }

const IntegerCase kIntegerCases[] = {
    // The atlas of a directional light is twice its resolution.
    {"DirectionalShadowAtlas",
     "local l = CreateDirectionalLight()\n"
     "assert(SetShadowmapSize(l, 2147483647) == 0 and l:GetShadowmapSize() == 0)\n"
     "assert(SetShadowmapSize(l, 64) == 1 and l:GetShadowmapSize() == 64)\n"},
    {"TextureUnits",
     "local t = CreateTexture(16, 16, 4)\n"
     "BindTexture(t, 2147483647) t:Bind(2147483647) t:Bind(-2147483648)\n"
     "BindTexture(nil, 2147483647) BindTexture(nil, -2147483648) BindTexture(nil, 0)\n"},
    // A triangle's corner is three times the triangle on: past the last
    // triangle, however far, is a script error.
    {"TriangleCorners",
     "local s = CreateSurface(CreateMesh(nil), nil)\n"
     "for i = 0, 2 do s:AddVertex(Vec3(i, 0, 0), nil, nil, nil) end\n"
     "AddTriangle(s, 0, 1, 2)\n"
     "assert(TriangleVertex(s, 0, 2) == 2)\n"
     "assert(not pcall(TriangleVertex, s, 2147483647, 2))\n"
     "assert(not pcall(TriangleVertex, s, -2147483648, -2147483648))\n"},
    {"CubeMapFaces",
     "local c = CreateCubemap(16, 16, 4)\n"
     "local p = c:GetPixels(0, 0)\n"
     "assert(p ~= nil)\n"
     "c:GetPixels(0, 2147483647) c:SetPixels(p, 0, 2147483647) c:SetPixels(p, 0, -2147483648)\n"},
};

INSTANTIATE_TEST_SUITE_P(Glue, ScriptIntegerCases, testing::ValuesIn(kIntegerCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
