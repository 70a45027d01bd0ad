// Carrying points, directions, normals, rotations and planes from the space
// of one entity into that of another by their global matrices. A null
// entity stands for world space on either side.
#pragma once

#include "engine/core/plane.h"
#include "engine/core/quat.h"
#include "engine/core/vec3.h"

namespace engine {

class TEntity;
struct TMat4;

// The global matrix of an entity's space: its own, null (world space) for
// null.
const TMat4* SpaceMatrix(const TEntity* e);

//@lua global TVec3 TFormPoint(TVec3& point, TEntity* source, TEntity* destination)
TVec3 TFormPoint(const TVec3& p, const TEntity* src, const TEntity* dst);
// Turned and scaled by the 3×3 parts; translation does not apply.
//@lua global TVec3 TFormVector(TVec3& vector, TEntity* source, TEntity* destination)
TVec3 TFormVector(const TVec3& v, const TEntity* src, const TEntity* dst);
// TFormVector, normalised (a zero vector stays zero); not the inverse
// transpose.
//@lua global TVec3 TFormNormal(TVec3& normal, TEntity* source, TEntity* destination)
TVec3 TFormNormal(const TVec3& n, const TEntity* src, const TEntity* dst);
//@lua global TQuat TFormQuat(TQuat& quat, TEntity* source, TEntity* destination)
TQuat TFormQuat(const TQuat& q, const TEntity* src, const TEntity* dst);
// Changes the plane in place and returns a copy: the normal is carried as
// a vector and d becomes -(n'·p0 + d), p0 being the source's origin seen
// from the destination. With both null the normal stays and d changes its
// sign, which the renderer's plane tests rely on.
//@lua global TPlane TFormPlane(TPlane& plane, TEntity* source, TEntity* destination)
TPlane TFormPlane(TPlane& plane, const TEntity* src, const TEntity* dst);

}  // namespace engine
