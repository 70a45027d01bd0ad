// Rigid bodies: defaults, mass, velocities and forces, the shape-file
// loader, and bodies moved by the world update (resting, floating, blended).
#include <cmath>
#include <limits>

#include "engine/core/math_util.h"
#include "engine/core/stream.h"
#include "engine/physics/collision_table.h"
#include "engine/physics/physics_binding.h"
#include "engine/scene/body.h"
#include "engine/scene/body_commands.h"
#include "engine/scene/group.h"
#include "scene_fixture.h"

using namespace engine;
using namespace scene_test;

namespace {

using Body = SceneTest;

TVec3 LibraryPosition(const TBody& b) {
  TMat4 m;
  physics::NewtonBodyGetMatrix(b.newtonBody, m.Pointer());
  return m.Translation();
}

TEST_F(Body, NewBodyDefaults) {
  Ref<TBody> b = CreateBodyBox(1, 1, 1, nullptr);
  ASSERT_TRUE(b->newtonBody);
  EXPECT_EQ(b->GetClass(), kClassBody);
  EXPECT_EQ(b->mass, 0);
  EXPECT_EQ(b->elasticity, 0.3f);
  EXPECT_EQ(b->softness, 0.5f);
  EXPECT_EQ(b->staticfriction, 0.5f);
  EXPECT_EQ(b->kineticfriction, 0.5f);
  EXPECT_EQ(b->stepmode, 1);
  EXPECT_EQ(b->buoyant, 1);
  EXPECT_EQ(b->usegravity, 1);
  EXPECT_EQ(b->ispickable, 1);
  EXPECT_GE(b->buoyancyoffset, 0);
  EXPECT_LT(b->buoyancyoffset, 360);
  EXPECT_EQ(b->GetKey("class", ""), "Body");
  EXPECT_TRUE(world_->bodies->FindLink(b.get()));
  EXPECT_TRUE(world_->root->bodies->FindLink(b.get()));
  const auto filter = reinterpret_cast<TEntity::HostCallback>(&LibraryPosition);
  b->SetCallback(filter, 101);
  EXPECT_EQ(b->collisionfilter, filter);
  b->Free();
  EXPECT_FALSE(world_->bodies->FindLink(b.get()));
}

TEST_F(Body, AMassBelowOneCountsAsStaticWhenRaised) {
  // Raising a mass that truncates to 0 puts the entity's matrix back on the
  // library body; raising a mass of 1 or more leaves the library alone, as
  // does raising one beyond int's range, an infinite one or no number.
  struct Case {
    float first;
    bool reapplied;
  };
  constexpr float kInf = std::numeric_limits<float>::infinity();
  for (const Case c : {Case{0.5f, true}, Case{0.99f, true}, Case{-0.99f, true}, Case{1.5f, false},
                       Case{3e9f, false}, Case{-3e9f, false}, Case{kInf, false}, Case{-kInf, false},
                       Case{std::numeric_limits<float>::quiet_NaN(), false}}) {
    SCOPED_TRACE(c.first);
    Ref<TBody> b = CreateBodyBox(1, 1, 1, nullptr);
    b->SetMass(c.first);
    const TMat4 away = TMat4::FromTranslation({7, 8, 9});
    physics::NewtonBodySetMatrix(b->newtonBody, away.Pointer());
    b->SetMass(2);
    EXPECT_EQ(b->mass, 2);
    ExpectNear(LibraryPosition(*b), c.reapplied ? TVec3{0, 0, 0} : TVec3{7, 8, 9});
  }
}

TEST_F(Body, OmegaInDegreesRoundTrips) {
  Ref<TBody> b = CreateBodySphere(1, nullptr);
  b->SetMass(1);
  b->Freeze();
  b->SetOmega({0, 90, 0}, 1);
  EXPECT_EQ(b->Frozen(), 0);
  float w[3];
  physics::NewtonBodyGetOmega(b->newtonBody, w);
  ExpectNear(TVec3{w[0], w[1], w[2]}, TVec3{0, static_cast<float>(kPi / 2), 0});
  ExpectNear(b->GetOmega(1), {0, 90, 0}, 1e-3f);
  // In the body's space once it is turned a quarter about y.
  b->SetRotationf(0, 90, 0, 1);
  b->SetOmega({90, 0, 0}, 0);
  const TVec3 world = b->GetOmega(1);
  ExpectNear(b->GetOmega(0), {90, 0, 0}, 1e-2f);
  EXPECT_NEAR(std::abs(world.z), 90, 1e-2f);
}

TEST_F(Body, AForceAppliedOnceIsClearedAfterTheStep) {
  Ref<TBody> b = CreateBodyBox(1, 1, 1, nullptr);
  b->SetMass(1);
  b->SetGravityMode(0);
  b->SetDamping(0, 0);
  b->AddForce({60, 0, 0}, 1);
  b->AddForce({60, 0, 0}, 1);
  scene::UpdateWorld(1);
  EXPECT_EQ(b->force, (TVec3{0, 0, 0}));
  const float v1 = b->GetVelocity(1).x;
  EXPECT_GT(v1, 0);
  scene::UpdateWorld(1);
  EXPECT_NEAR(b->GetVelocity(1).x, v1, 1e-3f);
}

TEST_F(Body, FreezeCommandsAndSettersThatWake) {
  Ref<TBody> b = CreateBodyBox(1, 1, 1, nullptr);
  b->SetMass(1);
  scene::FreezeBody(*b);
  EXPECT_EQ(scene::BodyFrozen(*b), 1);
  EXPECT_EQ(scene::BodyActive(*b), 0);
  scene::UnfreezeBody(*b);  // puts it to sleep as well
  EXPECT_EQ(scene::BodyFrozen(*b), 1);
  b->SetForce({0, 1, 0}, 1);
  EXPECT_EQ(scene::BodyFrozen(*b), 0);
  EXPECT_EQ(scene::BodyActive(*b), 1);
  // The command reads the field, whatever the library holds.
  b->mass = 5;
  EXPECT_EQ(scene::GetBodyMass(*b), 5);
  EXPECT_EQ(b->GetMass(), 1);
}

TEST_F(Body, ForceAtPointTorque) {
  struct Case {
    TVec3 point;
    TVec3 torque;
  };
  const float k = static_cast<float>(180 / kPi);
  const Case cases[] = {
      {{3, 4, 5}, {0, 0, 0}},           // at the body's physics position
      {{3, 5, 5}, {0, 0, -10 * k}},     // one unit above: r × f = (0,1,0) × (10,0,0)
  };
  for (const auto& c : cases) {
    Ref<TBody> b = CreateBodyBox(1, 1, 1, nullptr);
    b->SetPositionf(3, 4, 5, 1);
    b->AddForceAtPoint({10, 0, 0}, c.point);
    ExpectNear(b->force, {10, 0, 0});
    ExpectNear(b->torque, c.torque, 1e-2f);
  }
}

TEST_F(Body, CalcVelocityAndOmegaReachTheirTargets) {
  Ref<TBody> b = CreateBodySphere(1, nullptr);
  b->SetMass(1);
  b->SetGravityMode(0);
  b->SetDamping(0, 0);
  ExpectNear(b->CalcVelocity({2, 0, -1}, 2), {4, 0, -2});
  EXPECT_EQ(b->CalcOmega({0, 0, 0}, 1), (TVec3{0, 0, 0}));
  // Half a second at the computed rates lands on the target.
  b->SetVelocity(b->CalcVelocity({3, 0, 0}, 2), 1);
  b->SetOmega(b->CalcOmega({0, 40, 0}, 2), 1);
  for (int i = 0; i < 30; ++i) scene::UpdateWorld(1);
  ExpectNear(b->GetPosition(1), {3, 0, 0}, 0.05f);
  ExpectNear(b->GetRotation(1), {0, 40, 0}, 0.5f);
}

TEST_F(Body, CopySharesTheShapeButNotTheLibraryBody) {
  Ref<TBody> b = CreateBodyBox(1, 1, 1, nullptr);
  b->SetMass(2);
  b->SetElasticity(0.9f);
  b->SetPositionf(1, 2, 3, 1);
  Ref<TBody> c = Ref<TBody>(static_cast<TBody*>(b->Copy(0).get()));
  EXPECT_EQ(c->shape, b->shape);
  ASSERT_TRUE(c->newtonBody);
  EXPECT_NE(c->newtonBody, b->newtonBody);
  EXPECT_EQ(c->mass, 2);
  EXPECT_EQ(c->elasticity, 0.3f);
  ExpectNear(LibraryPosition(*c), {1, 2, 3});
}

TEST_F(Body, ResetRestoresTheFixedMatrixAndStops) {
  Ref<TBody> b = CreateBodyBox(1, 1, 1, nullptr);
  b->SetMass(1);
  b->SetPositionf(0, 5, 0, 1);
  b->Fix();
  b->SetVelocity({1, 0, 0}, 1);
  b->AddForce({0, 3, 0}, 1);
  for (int i = 0; i < 10; ++i) scene::UpdateWorld(1);
  b->AddForce({0, 3, 0}, 1);
  b->Reset();
  ExpectNear(b->GetPosition(1), {0, 5, 0});
  ExpectNear(LibraryPosition(*b), {0, 5, 0});
  EXPECT_EQ(b->GetVelocity(1), (TVec3{0, 0, 0}));
  EXPECT_EQ(b->force, (TVec3{0, 0, 0}));
}

TEST_F(Body, RayCastTakesWorldPoints) {
  Ref<TBody> b = CreateBodyBox(1, 1, 1, nullptr);
  b->SetPositionf(5, 0, 0, 1);
  TVec3 hit, normal;
  ASSERT_EQ(b->RayCast({5, 5, 0}, {5, -5, 0}, hit, normal), 1);
  ExpectNear(hit, {5, 0.5f, 0});
  ExpectNear(normal, {0, 1, 0});
  EXPECT_EQ(b->RayCast({0, 5, 0}, {0, -5, 0}, hit, normal), 0);
}

TEST_F(Body, BoxFollowsTheLibraryBody) {
  Ref<TBody> b = CreateBodyBox(1, 2, 3, nullptr);
  b->SetPositionf(5, 0, 0, 1);
  EXPECT_NEAR(b->aabb.x0, 4.5f, 0.1f);
  EXPECT_NEAR(b->aabb.x1, 5.5f, 0.1f);
  EXPECT_NEAR(b->aabb.y1, 1.0f, 0.1f);
  EXPECT_NEAR(b->aabb.z0, -1.5f, 0.1f);
}

TEST_F(Body, ABodyWithoutAPhysicsBodyIgnoresLibraryCalls) {
  Ref<TBody> b = TBody::Create(nullptr);
  EXPECT_FALSE(b->newtonBody);
  b->SetMass(3);
  b->SetVelocity({1, 2, 3}, 1);
  b->SetOmega({1, 2, 3}, 1);
  b->SetDamping(0, 0);
  b->Freeze();
  EXPECT_EQ(b->GetMass(), 3);
  EXPECT_EQ(b->GetVelocity(1), (TVec3{0, 0, 0}));
  EXPECT_EQ(b->Active(), 0);
  TVec3 hit, normal;
  EXPECT_EQ(b->RayCast({0, 5, 0}, {0, -5, 0}, hit, normal), 0);
}

TEST_F(Body, LoadBodySharesTheShapeByPath) {
  ASSERT_EQ(CreateShapeBox(1, 2, 3)->Save(std::string_view("crate.phy")), 1);
  Ref<TBody> a = LoadBody("crate.phy", nullptr), b = LoadBody("crate.phy", nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->shape, b->shape);
  EXPECT_EQ(a->reference->refcount, 2);
  const Ref<TShape> first = a->shape;
  a->Free();
  Ref<TBody> c = LoadBody("crate.phy", nullptr);
  EXPECT_EQ(c->shape, first);
  b->Free();
  c->Free();
  Ref<TBody> d = LoadBody("crate.phy", nullptr);
  ASSERT_TRUE(d);
  EXPECT_NE(d->shape, first);  // read again once every body had gone
  EXPECT_FALSE(LoadBody("no such body.phy", nullptr));
}

TEST_F(Body, ABoxDroppedOnAFloorComesToRest) {
  Ref<TBody> floor = CreateBodyBox(20, 1, 20, nullptr);
  Ref<TBody> box = CreateBodyBox(1, 1, 1, nullptr);
  floor->collisiontype = box->collisiontype = 1;
  scene::Collisions(1, 1, 1);
  box->SetPositionf(0, 3, 0, 1);
  box->SetMass(1);
  for (int i = 0; i < 240; ++i) scene::UpdateWorld(1);
  scene::ClearCollisions();
  EXPECT_NEAR(box->GetPosition(1).y, 1.0f, 0.05f);  // floor top 0.5 + half the box
  EXPECT_NEAR(box->GetVelocity(1).y, 0, 0.05f);
}

// The physics takes a body's scale: a box of half scale rests at half its
// height, and keeps its scale while the physics moves it (blended and at
// the newest step).
TEST_F(Body, AScaledBoxCollidesAtItsScaleAndKeepsItWhileItMoves) {
  Ref<TBody> floor = CreateBodyBox(20, 1, 20, nullptr);
  Ref<TBody> box = CreateBodyBox(2, 2, 2, nullptr);
  floor->collisiontype = box->collisiontype = 1;
  scene::Collisions(1, 1, 1);
  box->SetScalef(0.5f, 0.5f, 0.5f);
  box->SetPositionf(0, 3, 0, 1);
  box->SetMass(1);
  for (int i = 0; i < 240; ++i) scene::UpdateWorld(i % 2 ? 1.0f : 0.5f);
  scene::ClearCollisions();
  EXPECT_NEAR(box->GetPosition(1).y, 1.0f, 0.05f);  // floor top 0.5 + half the scaled box
  ExpectNear(box->GetScale(1), {0.5f, 0.5f, 0.5f});
  ExpectNear(box->mat.Scale(), {0.5f, 0.5f, 0.5f});
}

TEST_F(Body, ABodyInAFluidPlaneFloats) {
  const float plane[4] = {0, 1, 0, 0};
  scene::SetFluidPlane(plane, 0);
  scene::SetFluidDensity(4);  // a sphere of radius 0.5 and mass 1 floats about half under
  scene::SetFluidViscosity(1, 1);
  struct Case {
    int buoyant;
    bool floats;
  };
  for (const Case c : {Case{1, true}, Case{0, false}}) {
    Ref<TBody> b = CreateBodySphere(0.5f, nullptr);
    b->SetPositionf(0, -3, 0, 1);
    b->SetMass(1);
    b->SetBuoyancyMode(c.buoyant);
    for (int i = 0; i < 300; ++i) scene::UpdateWorld(1);
    const float y = b->GetPosition(1).y;
    if (c.floats) {
      EXPECT_GT(y, -1.0f);
      EXPECT_LT(y, 1.0f);
    } else {
      EXPECT_LT(y, -10.0f);
    }
    b->Free();
  }
}

TEST_F(Body, BlendsBetweenItsLastTwoPhysicsMatrices) {
  Ref<TBody> b = CreateBodyBox(1, 1, 1, nullptr);
  b->prevmat = TMat4::FromTranslation({0, 0, 0});
  b->nextmat = TMat4::FromTranslation({4, 8, 0});
  b->prevquat = b->nextquat = TQuat{};
  // As inside a world update, where moving the entity leaves the physics
  // matrices alone.
  TWorld::SetPhysicsUpdating(true);
  struct Case {
    float f;
    TVec3 at;
  };
  for (const Case c : {Case{0, {0, 0, 0}}, Case{0.25f, {1, 2, 0}}, Case{0.5f, {2, 4, 0}}}) {
    b->Tween(c.f);
    ExpectNear(b->GetPosition(1), c.at);
  }
  TWorld::SetPhysicsUpdating(false);
}

TEST_F(Body, AtSpeedOneAMovingBodyIsDrawnAtItsNewestPhysicsState) {
  Ref<TBody> b = CreateBodyBox(1, 1, 1, nullptr);
  b->SetMass(1);
  b->SetGravityMode(0);
  b->SetVelocity({6, 0, 0}, 1);
  scene::UpdateWorld(1);
  scene::UpdateWorld(1);
  ExpectNear(b->GetPosition(1), LibraryPosition(*b));
  ExpectNear(b->GetPosition(1), b->nextmat.Translation());
  // At half speed the second update takes one step and carries nothing:
  // the first takes none and shows the last step's bodies again at 0.5.
  scene::UpdateWorld(0.5f);
  const TVec3 prev = b->prevmat.Translation(), next = b->nextmat.Translation();
  ExpectNear(b->GetPosition(1), prev * 0.5f + next * 0.5f);
}

}  // namespace
