// The pieces the queries work on: a collision seen as convex shapes and
// single triangles placed in world space.
#pragma once

#include <functional>
#include <vector>

#include "physics/src/internal.h"

namespace physics {

struct Piece {
  const btConvexShape* shape;
  btTransform transform;
  int attribute;  // face attribute of a triangle, user id of a convex shape
};

// Calls fn with every piece of c (placed at t) whose box may meet the given
// world box. Triangle pieces live only during their call.
void ForEachPiece(const Collision* c, const btTransform& t, const btVector3& boxMin, const btVector3& boxMax,
                  const std::function<void(const Piece&)>& fn);

struct RayHit {
  float fraction = 2;  // > 1: nothing yet
  btVector3 normal{0, 0, 0};
  int attribute = 0;
};

// Nearest hit of the world segment on c placed at t that is nearer than
// hit.fraction; the normal faces the start.
bool RayCast(const Collision* c, const btTransform& t, const btVector3& from, const btVector3& to, RayHit& hit);

struct ContactPoint {
  btVector3 point, normal;  // normal from b to a
  float penetration;
};

int Collide(const Collision* a, const btTransform& ta, const Collision* b, const btTransform& tb, int max,
            std::vector<ContactPoint>& out);

struct SweepHit {
  float fraction = 0;
  btVector3 normal{0, 0, 0}, point{0, 0, 0};
  float penetration = 0;
  int attribute = 0;
};

// First contact of a piece moved by motion against a fixed piece. A touch at
// the start counts only when the motion goes into the target.
bool Sweep(const Piece& cast, const btVector3& motion, const Piece& target, SweepHit& hit);

}  // namespace physics
