// Shared pieces of the joint and vehicle tests: a current world with a
// static floor, dynamic boxes, stepping, and poses relative to a body.
#pragma once

#include <gtest/gtest.h>

#include "engine/physics/collision_table.h"
#include "engine/scene/body.h"
#include "engine/scene/joint_commands.h"
#include "engine/scene/space_transform.h"
#include "scene/scene_fixture.h"

namespace joints_test {

using namespace engine;

class JointsTest : public scene_test::SceneTest {
 protected:
  void TearDown() override {
    scene::ClearCollisions();
    SceneTest::TearDown();
  }
  // A dynamic box at a place (Euler rotation in degrees).
  static Ref<TBody> Box(TVec3 at, float mass = 1, TVec3 size = {1, 1, 1}, TVec3 rotation = {}) {
    Ref<TBody> b = CreateBodyBox(size.x, size.y, size.z, nullptr);
    b->SetRotation(rotation, 1);
    b->SetPosition(at, 1);
    b->SetMass(mass);
    return b;
  }
  // A static floor whose top face passes through the origin, tilted by a
  // roll; collision type 1.
  static Ref<TBody> Floor(float roll = 0) {
    Ref<TBody> f = CreateBodyBox(40, 1, 40, nullptr);
    const TMat4 turn = TMat4::FromRoll(roll);
    f->SetRotation({0, 0, roll}, 1);
    f->SetPosition(turn.TimesVector({0, -0.5f, 0}), 1);
    f->SetCollisionType(1, 0);
    return f;
  }
  void Step(int n) {
    for (int i = 0; i < n; ++i) world_->Update(1);
  }
  // Where `b` stands and how it is turned, seen from `from`.
  static TVec3 PositionIn(const TBody& b, const TBody& from) {
    return TFormPoint(b.mat.Translation(), nullptr, &from);
  }
  static TVec3 AxisIn(const TBody& b, const TBody& from, TVec3 axis) {
    return TFormNormal(TFormVector(axis, &b, nullptr), nullptr, &from);
  }
};

}  // namespace joints_test
