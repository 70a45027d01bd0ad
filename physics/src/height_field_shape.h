// A height field over unsigned 16-bit samples with its origin at the corner of
// sample (0, 0). The samples and attribute bytes are kept here and read in
// place, so writes into them change collisions and ray casts at once.
#pragma once

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>

#include <cstdint>
#include <vector>

namespace physics {

// Inclusive segment-triangle test, two-sided: the fraction along from..to,
// or a negative value for a miss. A hit exactly at either end counts.
float SegmentTriangle(const btVector3& from, const btVector3& to, const btVector3& a, const btVector3& b,
                      const btVector3& c);

class HeightFieldShape : public btConcaveShape {
 public:
  HeightFieldShape(int width, int height, int diagonals, float horizontalScale, float verticalScale,
                   const uint16_t* elevation, const uint8_t* attributes);

  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                           const btVector3& aabbMax) const override;
  void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
  void setLocalScaling(const btVector3& scaling) override { scaling_ = scaling; }
  const btVector3& getLocalScaling() const override { return scaling_; }
  void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setValue(0, 0, 0); }
  const char* getName() const override { return "HEIGHTFIELD"; }

  // Nearest hit of the segment in the shape's space: fraction, unit normal
  // facing the start, attribute of the cell. False for no hit.
  bool RayCast(const btVector3& from, const btVector3& to, float& fraction, btVector3& normal,
               int& attribute) const;
  // Attribute of a triangle index as processAllTriangles reports it.
  int AttributeOfTriangle(int index) const;
  // Height of the surface over (x, z) in the shape's space, from the
  // samples as they are now; NaN outside the grid.
  float SurfaceHeight(float x, float z) const;

  int width() const { return width_; }
  int height() const { return height_; }
  int diagonals() const { return diagonals_; }
  float horizontalScale() const { return horizontalScale_; }
  float verticalScale() const { return verticalScale_; }
  std::vector<uint16_t>& elevation() { return elevation_; }
  std::vector<uint8_t>& attributes() { return attributes_; }
  const std::vector<uint16_t>& elevation() const { return elevation_; }
  const std::vector<uint8_t>& attributes() const { return attributes_; }

 private:
  btVector3 Point(int x, int z) const;
  // The two triangles of cell (x, z), both facing +y.
  void CellTriangles(int x, int z, btVector3 out[2][3]) const;

  int width_, height_, diagonals_;
  float horizontalScale_, verticalScale_;
  std::vector<uint16_t> elevation_;
  std::vector<uint8_t> attributes_;
  btVector3 scaling_{1, 1, 1};
};

// Removes the cached contact points on height fields whose surface moved
// away from them since they were found (the samples are written in place),
// so the next collision pass finds the surface as it is now.
void DropStaleHeightFieldContacts(btDispatcher& dispatcher);

}  // namespace physics
