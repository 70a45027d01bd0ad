// The primitive meshes built in code: a plane, a cube, a sphere, a cylinder
// and a cone. Each is a new mesh (with the given parent, or none) whose
// first surface holds the body and, for the capped cylinder and cone, a
// second surface the caps; no material, texture set 0 only, y up, every
// triangle facing out of the solid. The result is updated: boxed, locked
// and ready to pick.
#pragma once

#include "engine/core/object.h"

namespace engine {

class TEntity;
class TMesh;

// 2 × 2 in the x-z plane at y = 0, facing +y: 4 vertices, 2 triangles.
//@lua include engine/mesh/mesh.h
//@lua global TMesh CreatePlane(TEntity* parent)
Ref<TMesh> CreatePlane(TEntity* parent);
// Edge 1 about the origin: 24 vertices, 12 triangles.
//@lua global TMesh CreateCube(TEntity* parent)
Ref<TMesh> CreateCube(TEntity* parent);
// Radius 0.5 about the origin; null for fewer than 2 segments, and for
// more than kMaxSphereSegments, past which the vertices no longer fit
// 16-bit indices.
//@lua global TMesh CreateSphere(int segments, TEntity* parent)
Ref<TMesh> CreateSphere(int segments, TEntity* parent);
// Radius 0.5 from y = -0.5 to 0.5; a cap flag of exactly 1 adds the caps.
// Null for fewer than 3 segments or more than kMaxCylinderSegments.
//@lua global TMesh CreateCylinder(int segments, int capped, TEntity* parent)
Ref<TMesh> CreateCylinder(int segments, int capped, TEntity* parent);
// Base radius 1 at y = -1, apex (0, 1, 0); a cap flag of exactly 1 adds
// the base. Null for fewer than 3 or more than 100 segments.
//@lua global TMesh CreateCone(int segments, int capped, TEntity* parent)
Ref<TMesh> CreateCone(int segments, int capped, TEntity* parent);

// The vertex counts of the sphere and the cylinder side for a segment
// count, and the largest counts whose vertices 16-bit indices address.
long long SphereVertexCount(int segments);
long long CylinderSideVertexCount(int segments);
inline constexpr int kMaxSphereSegments = 90;
inline constexpr int kMaxCylinderSegments = 32766;

}  // namespace engine
