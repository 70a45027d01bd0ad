// Space transforms between entities and world space, and their exports.
#include <functional>
#include <limits>

#include "engine/scene/space_transform.h"
#include "engine/script/lua_state.h"
#include "include/engine.h"
#include "scene_fixture.h"

using namespace engine;
using scene_test::ExpectNear;
using scene_test::SceneTest;

namespace {

using TFormTest = SceneTest;

TEST_F(TFormTest, PointsAndVectorsFromAnEntityAtTen) {
  Ref<TPivot> e = Pivot();
  e->SetPositionf(10, 0, 0, 0);
  // From e to world: (1, 2, 3) in e's space lands at (11, 2, 3), because e sits at x = 10 with no
  // rotation or scale.
  ExpectNear(engine::TFormPoint({1, 2, 3}, e.get(), nullptr), {11, 2, 3});
  // From world to e the position is subtracted instead.
  ExpectNear(engine::TFormPoint({11, 2, 3}, nullptr, e.get()), {1, 2, 3});
  // Vectors ignore translation, so the direction comes through unchanged.
  ExpectNear(engine::TFormVector({1, 0, 0}, e.get(), nullptr), {1, 0, 0});
  // With both entities null, both sides are world space and the vector comes back exactly.
  EXPECT_EQ(engine::TFormVector({1, 2, 3}, nullptr, nullptr), (TVec3{1, 2, 3}));
  // A zero normal has no direction and comes back as zero.
  EXPECT_EQ(engine::TFormNormal({0, 0, 0}, e.get(), nullptr), (TVec3{0, 0, 0}));
  const TQuat q = EulerToQuat(10, 20, 30);
  // Between null and null a quaternion is returned unchanged, compared exactly.
  EXPECT_EQ(engine::TFormQuat(q, nullptr, nullptr), q);
}

TEST_F(TFormTest, PointRoundTripBetweenTwoEntities) {
  Ref<TPivot> a = Pivot(), b = Pivot();
  a->SetRotationf(20, -40, 10, 0);
  a->SetPositionf(3, -1, 8, 0);
  a->SetScalef(2, 1, 0.5f);
  b->SetRotationf(-70, 15, 0, 0);
  b->SetPositionf(-5, 4, 2, 0);
  Ref<TPivot> c = Pivot(b.get());  // a child: its global matrix counts
  c->SetPositionf(1, 1, 1, 0);

  const TVec3 p{0.5f, -2, 7};
  // inC is p after leaving a and entering c; carrying it from c back to a must give p again.
  const TVec3 inC = engine::TFormPoint(p, a.get(), c.get());
  ExpectNear(engine::TFormPoint(inC, c.get(), a.get()), p, 1e-3f);
  // Carrying inC from c to world must agree with a's global matrix applied to p, since both name
  // the same world point.
  ExpectNear(engine::TFormPoint(inC, c.get(), nullptr), a->mat.TimesPoint(p), 1e-3f);

  // A normal keeps unit length; a rotation carried there and back returns.
  EXPECT_NEAR(engine::TFormNormal({0, 3, 4}, a.get(), c.get()).Length(), 1, 1e-5f);
  // q and -q are the same rotation, so the check uses the absolute dot product, which is 1 for a
  // return to either.
  const TQuat q = EulerToQuat(5, 10, 15);
  const TQuat back = engine::TFormQuat(engine::TFormQuat(q, b.get(), nullptr), nullptr, b.get());
  EXPECT_NEAR(std::fabs(back.Dot(q)), 1, 1e-5f);
}

TEST_F(TFormTest, PlaneExportWritesAllFourValues) {
  struct Case {
    TPlane in;
    bool throughEntity;
    TPlane want;
  };
  // Both null: the normal stays and d changes its sign. From an entity at
  // (0, 2, 0): the origin seen from world space is (0, 2, 0).
  const Case cases[] = {{{0, 1, 0, -5}, false, {0, 1, 0, 5}}, {{0, 1, 0, -5}, true, {0, 1, 0, 3}}};
  Ref<TPivot> e = Pivot();
  e->SetPositionf(0, 2, 0, 0);
  for (const Case& c : cases) {
    // TFormPlane takes the four floats nx, ny, nz and d and overwrites all four in place.
    float plane[4] = {c.in.nx, c.in.ny, c.in.nz, c.in.d};
    // In the entity case, d comes out as the null case's 5 less the entity's height of 2, giving
    // 3.
    TFormPlane(plane, c.throughEntity ? e.get() : nullptr, nullptr);
    // TPlane equality is exact, so all four floats must match without rounding.
    EXPECT_EQ((TPlane{plane[0], plane[1], plane[2], plane[3]}), c.want);
  }
}

TEST_F(TFormTest, ExportsCarryArraysInPlace) {
  // The exports work on void* handles made by the global ::CreatePivot.
  void* e = ::CreatePivot(nullptr);
  const float at[3] = {10, 0, 0};
  PositionEntity(e, at, 0);
  float p[3] = {1, 2, 3};
  // The export overwrites p in place with the world point.
  TFormPoint(p, e, nullptr);
  EXPECT_EQ((TVec3{p[0], p[1], p[2]}), (TVec3{11, 2, 3}));
  // Carried back into e's space, the same array returns to (1, 2, 3).
  TFormPoint(p, nullptr, e);
  EXPECT_EQ((TVec3{p[0], p[1], p[2]}), (TVec3{1, 2, 3}));
  float v[3] = {0, 0, 2};
  // Null to null still normalizes: (0, 0, 2) becomes (0, 0, 1).
  TFormNormal(v, nullptr, nullptr);
  EXPECT_EQ((TVec3{v[0], v[1], v[2]}), (TVec3{0, 0, 1}));
  float q[4] = {0, 0, 0, 1};
  // e has no rotation, so the identity quaternion comes back exactly.
  TFormQuat(q, e, nullptr);
  EXPECT_EQ((TQuat{q[0], q[1], q[2], q[3]}), (TQuat{0, 0, 0, 1}));
}

// A vector with a NaN component has no direction: every path that
// normalizes it gives the zero vector, however it is carried.
TEST_F(TFormTest, ANaNComponentNormalizesToTheZeroVectorOnEveryPath) {
  // turned has a non-uniform scale, and other has a position and a rotation, so the entity paths
  // go through matrices that are not identities.
  Ref<TPivot> turned = Pivot();
  turned->SetRotationf(30, 60, 0, 0);
  turned->SetScalef(2, 0.5f, 3);
  Ref<TPivot> other = Pivot();
  other->SetPositionf(1, 2, 3, 0);
  other->SetRotationf(0, -45, 10, 0);
  // The script path runs through the engine's Lua state, which must exist.
  script::TLuaState* lua = script::EngineLuaState();
  ASSERT_NE(lua, nullptr);

  using Normalizer = std::function<TVec3(const TVec3&)>;
  const struct {
    const char* path;
    Normalizer normalize;
  } paths[] = {
      {"TVec3::Normalize", [](const TVec3& v) { return v.Normalize(); }},
      {"Normalize", [](const TVec3& v) { return engine::Normalize(v); }},
      {"Normalize into an out",
       [](const TVec3& v) {
         // out starts non-zero, so a path that left it untouched would fail the zero check.
         TVec3 out{7, 8, 9};
         return v.Normalize(out);
       }},
      {"TFormNormalMat", [](const TVec3& v) { return TFormNormalMat(v, nullptr, nullptr); }},
      {"TFormNormal in world space", [](const TVec3& v) { return engine::TFormNormal(v, nullptr, nullptr); }},
      {"TFormNormal from an entity", [&](const TVec3& v) { return engine::TFormNormal(v, turned.get(), nullptr); }},
      {"TFormNormal between entities",
       [&](const TVec3& v) { return engine::TFormNormal(v, turned.get(), other.get()); }},
      {"TFormNormal export",
       [&](const TVec3& v) {
         float a[3] = {v.x, v.y, v.z};
         ::TFormNormal(a, turned.get(), nullptr);
         return TVec3{a[0], a[1], a[2]};
       }},
      {"TFormNormal export in world space",
       [](const TVec3& v) {
         float a[3] = {v.x, v.y, v.z};
         ::TFormNormal(a, nullptr, nullptr);
         return TVec3{a[0], a[1], a[2]};
       }},
      {"TFormNormal script",
       [&](const TVec3& v) {
         // The vector reaches Lua through three globals and comes back through nx, ny and nz; the
         // chunk must run, which DoString reports as 1.
         lua->SetFloat("vx", v.x);
         lua->SetFloat("vy", v.y);
         lua->SetFloat("vz", v.z);
         EXPECT_EQ(lua->DoString("local n = TFormNormal(Vec3(vx, vy, vz), nil, nil) nx, ny, nz = n.x, n.y, n.z"), 1);
         return TVec3{lua->GetFloat("nx"), lua->GetFloat("ny"), lua->GetFloat("nz")};
       }},
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each component alone, one NaN beside finite values, and all three: every case must give (0, 0,
  // 0).
  const TVec3 vectors[] = {{nan, 0, 0}, {0, nan, 0}, {0, 0, nan}, {nan, 1, 2}, {nan, nan, nan}};
  for (const auto& p : paths)
    for (const TVec3& v : vectors) {
      const TVec3 n = p.normalize(v);
      // Each component is compared with 0 on its own, and a NaN result fails that comparison.
      EXPECT_TRUE(n.x == 0 && n.y == 0 && n.z == 0) << p.path << " of " << v.ToString() << " gave " << n.ToString();
    }
  // A vector with a direction keeps it on the same paths.
  for (const auto& p : paths) EXPECT_NEAR(p.normalize({0, 3, 4}).Length(), 1, 1e-5f) << p.path;
}

}  // namespace
