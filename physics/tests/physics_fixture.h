// Helpers for the physics library's tests: a world with an engine-style
// force callback (gravity times mass, plus what a test adds), matrices, and
// the usual shapes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "physics/jointlibrary.h"
#include "physics/physics.h"

namespace physics_test {

using Matrix = std::array<float, 16>;

inline Matrix Translation(float x, float y, float z) {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// Rotation about z by a (radians), rows x, y, z, t.
inline Matrix RotationZ(float a, float x = 0, float y = 0, float z = 0) {
  float c = std::cos(a), s = std::sin(a);
  return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

inline Matrix MatrixOf(const NewtonBody* b) {
  Matrix m{};
  NewtonBodyGetMatrix(b, m.data());
  return m;
}

inline std::array<float, 3> PositionOf(const NewtonBody* b) {
  Matrix m = MatrixOf(b);
  return {m[12], m[13], m[14]};
}

inline std::array<float, 3> VelocityOf(const NewtonBody* b) {
  std::array<float, 3> v{};
  NewtonBodyGetVelocity(b, v.data());
  return v;
}

constexpr float kStep = 1.0f / 60.0f;
constexpr float kGravity = -9.81f;

// Engine-style force callback: gravity times mass each step.
inline void Gravity(const NewtonBody* body, float, int) {
  float mass, ix, iy, iz;
  NewtonBodyGetMassMatrix(body, &mass, &ix, &iy, &iz);
  float f[3] = {0, kGravity * mass, 0};
  NewtonBodyAddForce(body, f);
}

class PhysicsTest : public testing::Test {
 protected:
  void SetUp() override { world_ = NewtonCreate(); }
  void TearDown() override {
    NewtonDestroy(world_);
    for (NewtonCollision* c : collisions_) NewtonReleaseCollision(nullptr, c);
  }

  // A collision that the fixture releases at the end.
  NewtonCollision* Keep(NewtonCollision* c) {
    collisions_.push_back(c);
    return c;
  }

  NewtonCollision* Box(float dx, float dy, float dz, const float* offset = nullptr) {
    return Keep(NewtonCreateBox(world_, dx, dy, dz, 0, offset));
  }

  // A static floor of two triangles, size × size at height y, built as a tree.
  NewtonCollision* TreeFloor(float size, float y = 0, int attribute = 7) {
    NewtonCollision* tree = Keep(NewtonCreateTreeCollision(world_, 0));
    float h = size / 2;
    float a[9] = {-h, y, -h, -h, y, h, h, y, h};
    float b[9] = {-h, y, -h, h, y, h, h, y, -h};
    NewtonTreeCollisionBeginBuild(tree);
    NewtonTreeCollisionAddFace(tree, 3, a, 12, attribute);
    NewtonTreeCollisionAddFace(tree, 3, b, 12, attribute + 1);
    NewtonTreeCollisionEndBuild(tree, 0);
    return tree;
  }

  // A body with gravity; mass 0 leaves it static.
  NewtonBody* Body(NewtonCollision* c, const Matrix& m, float mass) {
    NewtonBody* b = NewtonCreateBody(world_, c, m.data());
    if (mass > 0) {
      float inertia[3], origin[3];
      NewtonConvexCollisionCalculateInertialMatrix(c, inertia, origin);
      NewtonBodySetMassMatrix(b, mass, inertia[0] * mass, inertia[1] * mass, inertia[2] * mass);
      NewtonBodySetForceAndTorqueCallback(b, Gravity);
    }
    return b;
  }

  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) NewtonUpdate(world_, kStep);
  }

  NewtonWorld* world_ = nullptr;
  std::vector<NewtonCollision*> collisions_;
};

// Serialises a collision into bytes and reads bytes back.
inline void Append(void* handle, const void* buffer, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(handle);
  out->insert(out->end(), static_cast<const unsigned char*>(buffer), static_cast<const unsigned char*>(buffer) + size);
}

struct Source {
  const std::vector<unsigned char>* bytes;
  size_t at = 0;
};

inline int Read(void* handle, void* buffer, int size) {
  auto* s = static_cast<Source*>(handle);
  size_t n = std::min(size_t(size), s->bytes->size() - s->at);
  std::copy(s->bytes->begin() + long(s->at), s->bytes->begin() + long(s->at + n), static_cast<unsigned char*>(buffer));
  s->at += n;
  return int(n);
}

inline std::vector<unsigned char> Serialize(const NewtonCollision* c) {
  std::vector<unsigned char> bytes;
  NewtonCollisionSerialize(nullptr, c, Append, &bytes);
  return bytes;
}

inline NewtonCollision* Deserialize(const std::vector<unsigned char>& bytes) {
  Source s{&bytes};
  return NewtonCreateCollisionFromSerialization(nullptr, Read, &s);
}

}  // namespace physics_test
