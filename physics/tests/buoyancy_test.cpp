// Buoyancy from the submerged part of the hull.
#include "physics_fixture.h"

using namespace physics_test;

namespace {

constexpr float kDensity = 50;

struct Fluid {
  float plane[4] = {0, 1, 0, 0};  // the surface y = 0
  bool present = true;
};
Fluid g_fluid;

int Plane(int, void* context, const float*, float* plane) {
  auto* f = static_cast<Fluid*>(context);
  std::copy(f->plane, f->plane + 4, plane);
  return f->present ? 1 : 0;
}

// The engine's force callback: gravity, then buoyancy in the fluid.
void Float(const NewtonBody* body, float t, int thread) {
  Gravity(body, t, thread);
  float g[3] = {0, kGravity, 0};
  NewtonBodyAddBuoyancyForce(body, kDensity, 10.0f, 10.0f, g, Plane, &g_fluid);
}

using Buoyancy = PhysicsTest;

}  // namespace

TEST_F(Buoyancy, BodiesFloatAtTheDepthThatDisplacesTheirWeight) {
  struct Case {
    const char* name;
    NewtonCollision* shape;
    float mass;
    float height;  // expected height of the centre above the surface
  };
  const float ball = 4.0f / 3.0f * 3.14159265f * 0.125f;  // volume of a sphere of radius 0.5
  const Case cases[] = {
      {"half-submerged box", Box(1, 1, 1), 25, 0.0f},
      {"deep box", Box(1, 1, 1), 40, 0.5f - 0.8f},
      {"flat box", Box(2, 0.5f, 2), 20, 0.25f - 0.1f},
      {"half-submerged ball", Keep(NewtonCreateSphere(world_, 0.5f, 0.5f, 0.5f, 0, nullptr)), kDensity * ball / 2, 0.0f},
  };
  g_fluid = Fluid{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewtonBody* b = Body(c.shape, Translation(0, 2, 0), c.mass);
    NewtonBodySetForceAndTorqueCallback(b, Float);
    NewtonBodySetAutoSleep(b, 0);
    Step(600);
    EXPECT_NEAR(PositionOf(b)[1], c.height, 0.03f);
    NewtonDestroyBody(world_, b);
  }
}

TEST_F(Buoyancy, NoPlaneNoLift) {
  g_fluid = Fluid{};
  g_fluid.present = false;
  NewtonBody* b = Body(Box(1, 1, 1), Translation(0, 0, 0), 25);
  NewtonBodySetForceAndTorqueCallback(b, Float);
  Step(30);
  EXPECT_LT(PositionOf(b)[1], -1.0f);
}
