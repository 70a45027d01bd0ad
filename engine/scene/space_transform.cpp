/*
 * Implements the entity-space transforms by turning each entity into its global matrix and handing
 * the work to the matrix forms. The plane transform is built from one point transform and one
 * vector transform.
 */
#include "engine/scene/space_transform.h"

#include "engine/scene/entity.h"

namespace engine {

const TMat4* SpaceMatrix(const TEntity* e) { return e ? &e->mat : nullptr; }

TVec3 TFormPoint(const TVec3& p, const TEntity* src, const TEntity* dst) {
  return TFormPointMat(p, SpaceMatrix(src), SpaceMatrix(dst));
}

TVec3 TFormVector(const TVec3& v, const TEntity* src, const TEntity* dst) {
  return TFormVectorMat(v, SpaceMatrix(src), SpaceMatrix(dst));
}

TVec3 TFormNormal(const TVec3& n, const TEntity* src, const TEntity* dst) {
  return TFormNormalMat(n, SpaceMatrix(src), SpaceMatrix(dst));
}

TQuat TFormQuat(const TQuat& q, const TEntity* src, const TEntity* dst) {
  return TFormQuatMat(q, SpaceMatrix(src), SpaceMatrix(dst));
}

TPlane TFormPlane(TPlane& plane, const TEntity* src, const TEntity* dst) {
  const TVec3 p0 = TFormPoint({0, 0, 0}, src, dst);
  const TVec3 n = TFormVector(plane.Normal(), src, dst);
  plane.nx = n.x, plane.ny = n.y, plane.nz = n.z;
  // Summed in double, then narrowed. For example, if the source origin lands at (0, 0, 5), n' =
  // (0, 0, 1) and d = 2, then d becomes -(5 + 2) = -7.
  plane.d = static_cast<float>(-(double(n.x) * p0.x + double(n.y) * p0.y + double(n.z) * p0.z + plane.d));
  return plane;
}

}  // namespace engine
