// TCamera geometry: the projection matrices, the frustum (corners, planes,
// edges, solid and box), the cull tests against it, and the conversions
// between world points and screen points.
#include <array>

#include "engine/material/shader_environment.h"
#include "engine/render/camera.h"
#include "engine/scene/space_transform.h"

namespace engine {

namespace {

// OpenGL's frustum and orthographic box (glFrustum, glOrtho): the eye looks
// down -z. The view matrix mirrors z, so the engine's +z lies in front.
TMat4 GLFrustum(double l, double r, double b, double t, double n, double f) {
  TMat4 m;
  m.ix = static_cast<float>(2 * n / (r - l));
  m.jy = static_cast<float>(2 * n / (t - b));
  m.kx = static_cast<float>((r + l) / (r - l));
  m.ky = static_cast<float>((t + b) / (t - b));
  m.kz = static_cast<float>(-(f + n) / (f - n));
  m.kw = -1;
  m.tz = static_cast<float>(-2 * f * n / (f - n));
  return m;
}

TMat4 GLOrtho(double l, double r, double b, double t, double n, double f) {
  TMat4 m;
  m.ix = static_cast<float>(2 / (r - l));
  m.jy = static_cast<float>(2 / (t - b));
  m.kz = static_cast<float>(-2 / (f - n));
  m.tx = static_cast<float>(-(r + l) / (r - l));
  m.ty = static_cast<float>(-(t + b) / (t - b));
  m.tz = static_cast<float>(-(f + n) / (f - n));
  m.tw = 1;
  return m;
}

// The x and y signs of the corners of one ring: upper-left, upper-right,
// lower-right, lower-left.
constexpr float kCornerSign[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};

// Edges of the perspective frustum: corner indices, then plane indices.
struct EdgeIndices {
  int a, b, plane0, plane1;
};
enum : int { kNear = 0, kFar = 1, kTop = 2, kBottom = 3, kRight = 4, kLeft = 5 };
constexpr EdgeIndices kEdges[12] = {
    {1, 5, kRight, kTop},   {4, 0, kLeft, kTop},    {7, 3, kBottom, kLeft}, {2, 6, kRight, kBottom},
    {4, 5, kTop, kFar},     {6, 7, kBottom, kFar},  {5, 6, kRight, kFar},   {4, 7, kLeft, kFar},
    {0, 1, kTop, kNear},    {2, 3, kBottom, kNear}, {2, 1, kRight, kNear},  {0, 3, kLeft, kNear},
};

}  // namespace

// ---- projection ------------------------------------------------------------

TMat4 TCamera::ProjectionMatrix() const {
  const double n = nearRange, f = farRange;
  if (projMode == kPerspective) {
    const double x = n * theta, y = n * theta / aspect;
    return GLFrustum(-x, x, -y, y, n, f);
  }
  if (projMode == kOrthographic) {
    const double x = viewport[2] / 2.0 / zoom, y = viewport[3] / 2.0 / zoom;
    return GLOrtho(-x, x, -y, y, n, f);
  }
  return TMat4::Identity();
}

TMat4 TCamera::ViewMatrix() const { return TMat4::FromScale({1, 1, -1}).Times(mat.Inverse()); }

// ---- frustum -----------------------------------------------------------------

TVec3 TCamera::FrustumPoint(int i) const {
  return {frustumpoints[3 * i], frustumpoints[3 * i + 1], frustumpoints[3 * i + 2]};
}

TVec3 TCamera::LocalFrustumPoint(int i) const {
  return {localfrustumpoints[3 * i], localfrustumpoints[3 * i + 1], localfrustumpoints[3 * i + 2]};
}

void TCamera::SetFrustumPoint(std::vector<float>& points, int i, const TVec3& p) {
  points[3 * i] = p.x;
  points[3 * i + 1] = p.y;
  points[3 * i + 2] = p.z;
}

void TCamera::UpdateFrustum() {
  const bool perspective = projMode == kPerspective;
  if (perspective || projMode == kOrthographic) {
    // Half extents of the near and far rings.
    float nearX, nearY, farX, farY;
    if (perspective) {
      nearX = nearRange * theta, nearY = nearRange * theta / aspect;
      farX = farRange * theta, farY = farRange * theta / aspect;
    } else if (islight) {
      nearX = nearY = farX = farY = zoom / 2;
    } else {
      int width = 0, height = 0;
      CurrentBufferSize(width, height);
      nearX = farX = width / zoom / 2;
      nearY = farY = height / zoom / 2;
    }
    std::array<TVec3, 8> c;
    for (int i = 0; i < 4; ++i) {
      const TVec3 nearCorner{kCornerSign[i][0] * nearX, kCornerSign[i][1] * nearY, nearRange};
      const TVec3 farCorner{kCornerSign[i][0] * farX, kCornerSign[i][1] * farY, farRange};
      if (perspective) {
        SetFrustumPoint(localfrustumpoints, i, nearCorner);
        SetFrustumPoint(localfrustumpoints, i + 4, farCorner);
      }
      c[i] = mat.TimesPoint(nearCorner);
      c[i + 4] = mat.TimesPoint(farCorner);
    }
    for (int i = 0; i < 8; ++i) SetFrustumPoint(frustumpoints, i, c[i]);

    plane[kNear] = TPlane::FromTriangle(c[0], c[2], c[1]);
    plane[kFar] = TPlane::FromTriangle(c[7], c[5], c[6]);
    if (perspective) {
      // The side planes meet at the eye.
      const TVec3 e = mat.Translation();
      plane[kTop] = TPlane::FromTriangle(e, c[5], c[4]);
      plane[kBottom] = TPlane::FromTriangle(e, c[7], c[6]);
      plane[kRight] = TPlane::FromTriangle(e, c[6], c[5]);
      plane[kLeft] = TPlane::FromTriangle(e, c[4], c[7]);
    } else {
      plane[kTop] = TPlane::FromTriangle(c[0], c[5], c[4]);
      plane[kBottom] = TPlane::FromTriangle(c[2], c[7], c[6]);
      plane[kRight] = TPlane::FromTriangle(c[1], c[6], c[5]);
      plane[kLeft] = TPlane::FromTriangle(c[3], c[4], c[7]);
    }
    // A mirrored camera winds its corners the other way round; inverted,
    // its planes face into the view volume again.
    if (flippedaxes == 1 || flippedaxes == 3)
      for (TPlane& p : plane) p.Invert();

    if (perspective)
      for (int i = 0; i < 12; ++i) {
        const EdgeIndices& k = kEdges[i];
        edge[i].point = {c[k.a], c[k.b]};
        edge[i].plane = {plane[k.plane0], plane[k.plane1]};
      }
  }

  for (int i = 0; i < 8; ++i) {
    const TVec3 p = FrustumPoint(i);
    frustum->SetVertex(i, p.x, p.y, p.z, 0);
  }
  frustum->UpdateFaces();
  UpdateAABB();
}

void TCamera::UpdateAABB() {
  aabb = TAABB::FromCloud(8, frustumpoints.data());
  UpdateOctreeNode();
  InvalidateRecursiveAABB();
}

int TCamera::CullsPoint(const TVec3& point, float radius) { return frustum->IntersectsPoint(point, radius) ? 0 : 1; }

int TCamera::CullsAABB(const TAABB& box) { return frustum->IntersectsAABB(box) ? 0 : 1; }

int TCamera::CountAABBPointsInFrustum(const TAABB& box) {
  int inside = 0;
  for (int i = 0; i < 8; ++i) {
    const TVec3 corner{i & 1 ? box.x1 : box.x0, i & 2 ? box.y1 : box.y0, i & 4 ? box.z1 : box.z0};
    if (!CullsPoint(corner, 0)) ++inside;
  }
  return inside;
}

// ---- world and screen ----------------------------------------------------------

// Both conversions refresh the viewport first, so that aspect always follows
// the viewport they use, whether or not a draw has run since it was set.
TVec3 TCamera::FromWorld(const TVec3& point) {
  UpdateViewport();
  const TVec3 p = TFormPoint(point, nullptr, this);
  const double w = viewport[2], h = viewport[3];
  const double vx = viewport[0], vy = viewport[1];
  double x = p.x, y = p.y;
  if (projMode == kPerspective) {
    x = (double(p.x) / p.z) * w * 0.5 / theta + w / 2;
    y = h / 2 - (double(p.y) / p.z) * h * 0.5 * aspect / theta;
  } else if (projMode == kOrthographic) {
    x = w / 2 + double(p.x) * zoom;
    y = h / 2 - double(p.y) * zoom;
  }
  return {static_cast<float>(x + vx), static_cast<float>(y + vy), p.z};
}

TVec3 TCamera::ToWorld(const TVec3& point) {
  UpdateViewport();
  const double w = viewport[2], h = viewport[3];
  double x = double(point.x) - viewport[0], y = double(point.y) - viewport[1];
  const double z = point.z;
  x = ((x - w / 2) / w) * 2;
  y = (((y - h / 2) / h) * 2) / aspect;
  if (projMode == kPerspective) {
    x = z * x * theta;
    y = z * y * theta;
  } else if (projMode == kOrthographic) {
    x = w * 0.5 * x / zoom;
    y = h * 0.5 * y * aspect / zoom;
  }
  return TFormPoint({static_cast<float>(x), static_cast<float>(-y), static_cast<float>(z)}, this, nullptr);
}

}  // namespace engine
