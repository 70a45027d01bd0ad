// Bodies whose matrix carries a scale: they collide with their collision
// stretched along its own axes, report that collision, and show it where
// it collides.
#include <array>
#include <functional>

#include "physics_fixture.h"

using namespace physics_test;

namespace {

using Vec = std::array<float, 3>;

// Rotation about y by a quarter turn, scaled along the body's x, y and z,
// at (x, y, z).
Matrix TurnedAndScaled(Vec s, Vec at) {
  return {0, 0, -s[0], 0, 0, s[1], 0, 0, s[2], 0, 0, 0, at[0], at[1], at[2], 1};
}

struct Box3 {
  Vec lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  void Add(const float* p) {
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
  }
};

void ExpectBox(const Box3& b, Vec lo, Vec hi, float tolerance, const std::string& what) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(b.lo[i], lo[i], tolerance) << what << ", axis " << i;
    EXPECT_NEAR(b.hi[i], hi[i], tolerance) << what << ", axis " << i;
  }
}

// The box of the polygons of the body's collision placed at its matrix:
// what a debug drawing of the body shows.
Box3 DrawnBox(const NewtonBody* body) {
  Box3 box;
  Matrix m = MatrixOf(body);
  NewtonCollisionForEachPolygonDo(
      NewtonBodyGetCollision(body), m.data(),
      [](void* user, int n, const float* v, int) {
        for (int i = 0; i < n; ++i) static_cast<Box3*>(user)->Add(v + 3 * i);
      },
      &box);
  return box;
}

Box3 BroadBox(const NewtonBody* body) {
  Box3 box;
  float lo[3], hi[3];
  NewtonBodyGetAABB(body, lo, hi);
  box.Add(lo);
  box.Add(hi);
  return box;
}

// Where a ray along world -x from far away first meets the body.
float HitFromPlusX(NewtonWorld* world, float y, float z) {
  float hit = 1e9f;
  float from[3] = {100, y, z}, to[3] = {-100, y, z};
  NewtonWorldRayCast(
      world, from, to,
      [](const NewtonBody*, const float*, int, void* user, float t) {
        *static_cast<float*>(user) = std::min(*static_cast<float*>(user), 100 - 200 * t);
        return t;
      },
      &hit, nullptr);
  return hit;
}

struct ScaledCase {
  const char* name;
  std::function<NewtonCollision*(NewtonWorld*)> make;
  Vec lo, hi;  // the collision's box in its own space, unscaled
  float tolerance;
};

class ScaledBodies : public PhysicsTest, public testing::WithParamInterface<ScaledCase> {};

// The body's matrix turns its x axis onto world -z and its z axis onto
// world x: a body box (lo, hi) stretched by s lies at world x from
// s.z·lo.z to s.z·hi.z, y from s.y·lo.y to s.y·hi.y and z from -s.x·hi.x
// to -s.x·lo.x, around the body's position. A ray along world -x meets it
// first at the largest x.
TEST_P(ScaledBodies, CollideWhereTheyAreDrawnAtTheirScale) {
  const ScaledCase& c = GetParam();
  NewtonCollision* collision = Keep(c.make(world_));
  ASSERT_NE(collision, nullptr);
  const Vec at{10, 1, -3};
  // The world box of the collision under TurnedAndScaled(s, at), the ray's
  // height and depth through its middle.
  struct Expected {
    Vec lo, hi;
    float midY, midZ;
  };
  auto expected = [&](Vec s) {
    Expected e;
    e.lo = {at[0] + s[2] * c.lo[2], at[1] + s[1] * c.lo[1], at[2] - s[0] * c.hi[0]};
    e.hi = {at[0] + s[2] * c.hi[2], at[1] + s[1] * c.hi[1], at[2] - s[0] * c.lo[0]};
    e.midY = (e.lo[1] + e.hi[1]) / 2, e.midZ = (e.lo[2] + e.hi[2]) / 2;
    return e;
  };
  const Vec s{0.5f, 2, 1.5f};
  const Expected scaled = expected(s);
  NewtonBody* body = NewtonCreateBody(world_, collision, TurnedAndScaled(s, at).data());
  ExpectBox(DrawnBox(body), scaled.lo, scaled.hi, c.tolerance, "drawn");
  ExpectBox(BroadBox(body), scaled.lo, scaled.hi, c.tolerance + 0.1f, "broadphase box");
  EXPECT_NEAR(HitFromPlusX(world_, scaled.midY, scaled.midZ), scaled.hi[0], c.tolerance + 0.05f);

  // Its own collision handed back with the same matrix is not stretched twice.
  NewtonBody* copy = NewtonCreateBody(world_, NewtonBodyGetCollision(body), TurnedAndScaled(s, at).data());
  ExpectBox(DrawnBox(copy), scaled.lo, scaled.hi, c.tolerance, "copy");
  NewtonDestroyBody(world_, copy);

  // Back at unit scale, the collision is the one given.
  const Expected unit = expected({1, 1, 1});
  NewtonBodySetMatrix(body, TurnedAndScaled({1, 1, 1}, at).data());
  EXPECT_EQ(NewtonBodyGetCollision(body), collision);
  ExpectBox(DrawnBox(body), unit.lo, unit.hi, c.tolerance, "unit scale");
  EXPECT_NEAR(HitFromPlusX(world_, unit.midY, unit.midZ), unit.hi[0], c.tolerance + 0.05f);
}

const ScaledCase kScaledCases[] = {
    {"Box", [](NewtonWorld* w) { return NewtonCreateBox(w, 2, 4, 6, 0, nullptr); }, {-1, -2, -3}, {1, 2, 3}, 1e-4f},
    {"OffsetBox",
     [](NewtonWorld* w) {
       const Matrix up = Translation(0, 3, 1);
       return NewtonCreateBox(w, 2, 2, 2, 0, up.data());
     },
     {-1, 2, 0},
     {1, 4, 2},
     1e-4f},
    {"Sphere", [](NewtonWorld* w) { return NewtonCreateSphere(w, 1, 1, 1, 0, nullptr); }, {-1, -1, -1}, {1, 1, 1},
     0.03f},
    {"Compound",
     [](NewtonWorld* w) {
       const Matrix back = Translation(0, 0, -1), front = Translation(0, 0, 1);
       NewtonCollision* parts[2] = {NewtonCreateBox(w, 1, 1, 1, 0, back.data()),
                                    NewtonCreateBox(w, 1, 1, 1, 0, front.data())};
       NewtonCollision* c = NewtonCreateCompoundCollision(w, 2, parts, 0);
       for (NewtonCollision* p : parts) NewtonReleaseCollision(w, p);
       return c;
     },
     {-0.5f, -0.5f, -1.5f},
     {0.5f, 0.5f, 1.5f},
     1e-4f},
    {"Tree",
     [](NewtonWorld* w) {
       // A wall across the far end of z and a triangle at the near end.
       NewtonCollision* tree = NewtonCreateTreeCollision(w, 0);
       const float faces[3][9] = {
           {-1, 0, 2, 1, 0, 2, 1, 1, 2}, {-1, 0, 2, 1, 1, 2, -1, 1, 2}, {-1, 0, -2, 1, 0, -2, 0, 1, -2}};
       NewtonTreeCollisionBeginBuild(tree);
       for (const float* face : faces) NewtonTreeCollisionAddFace(tree, 3, face, 12, 1);
       NewtonTreeCollisionEndBuild(tree, 0);
       return tree;
     },
     {-1, 0, -2},
     {1, 1, 2},
     1e-4f},
};

INSTANTIATE_TEST_SUITE_P(Physics, ScaledBodies, testing::ValuesIn(kScaledCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A dynamic body of half the size comes to rest on the floor at half the
// height, and its mass properties are those of its stretched collision.
using ScaledBody = PhysicsTest;

TEST_F(ScaledBody, ADynamicScaledBoxRestsAtItsScaledHeight) {
  Body(TreeFloor(20), Translation(0, 0, 0), 0);
  const Matrix half = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 3, 0, 1};
  NewtonBody* box = NewtonCreateBody(world_, Box(2, 2, 2), half.data());
  float inertia[3], origin[3];
  NewtonConvexCollisionCalculateInertialMatrix(NewtonBodyGetCollision(box), inertia, origin);
  // A cube of side 1: (1 + 1) / 12 per unit mass about each axis.
  EXPECT_NEAR(inertia[0], 1.0f / 6, 1e-3f);
  NewtonBodySetMassMatrix(box, 1, inertia[0], inertia[1], inertia[2]);
  NewtonBodySetForceAndTorqueCallback(box, Gravity);
  Step(180);
  EXPECT_NEAR(PositionOf(box)[1], 0.5f, 0.05f);
}

}  // namespace
