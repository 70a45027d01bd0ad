// TSolid: a convex polyhedron of vertices, faces with outward planes, edges
// and a bounding box. Cameras and lights keep one for their view volumes and
// test boxes, points, segments and other solids against it.
#pragma once

#include <span>
#include <vector>

#include "engine/core/aabb.h"
#include "engine/core/class_registry.h"
#include "engine/core/face.h"
#include "engine/core/vec3.h"

namespace engine {

// An edge of a solid, by vertex index, with the faces that hold it (by index
// into the solid's face array).
struct TSolidEdge {
  int a = 0;       // first vertex index
  int b = 0;       // second vertex index
  int face0 = -1;  // the face whose addition created the edge
  int face1 = -1;  // an earlier face that held both vertices then, else -1

  // A value class, so that a solid's edges can cross into scripts.
  static const ClassInfo& StaticClass();
};

//@lua class
class TSolid : public Object {
  ENGINE_CLASS(TSolid)
 public:
  //@lua field
  std::vector<TFace> face;            // in the order added
  //@lua field
  std::vector<TSolidEdge> solidedge;  // in the order found
  //@lua field
  std::vector<TVec3> vertex;          // in the order added
  //@lua field
  TAABB aabb;                         // box of the vertices (and, while built by AddVertex, the origin)

  // Appends a vertex and grows the box to hold it; returns its index.
  //@lua int AddVertex(float x, float y, float z)
  int AddVertex(float x, float y, float z);
  //@lua void Translate(float x, float y, float z)
  void Translate(float x, float y, float z);
  // Turns every vertex by the Euler angles (degrees).
  //@lua void Rotate(float pitch, float yaw, float roll)
  void Rotate(float pitch, float yaw, float roll);
  //@lua void Scale(float x, float y, float z)
  void Scale(float x, float y, float z);
  // UpdateAABB, then every face's plane.
  //@lua void Update()
  void Update();
  // Moves a vertex and refits the box; with updateFaces non-zero also the
  // faces that hold it. An index outside the vertex array raises an error.
  //@lua void SetVertex(int index, float x, float y, float z, int updateFaces)
  void SetVertex(int index, float x, float y, float z, int updateFaces);
  //@lua void UpdateFaces()
  void UpdateFaces();
  // The box of the vertices; all zero for a solid without vertices.
  //@lua void UpdateAABB()
  void UpdateAABB();
  // Adds a face of at least three valid vertex indices and the edges it
  // brings; returns the new face's index, or -1 (nothing changed) for fewer
  // than three indices or an index outside the vertex array.
  //@lua int AddFace(int[] indices)
  int AddFace(std::vector<int> indices);
  // Index of the first edge joining a and b in either order, else -1.
  //@lua int FindEdge(int a, int b)
  int FindEdge(int a, int b) const;
  // 1 when no face has the point more than tolerance in front of it.
  //@lua int IntersectsPoint(TVec3& p, float tolerance)
  int IntersectsPoint(const TVec3& p, float tolerance) const {
    for (const TFace& f : face)
      if (f.DistanceToPoint(p) > tolerance) return 0;
    return 1;
  }
  // 1 when the segment p0–p1 touches the solid.
  //@lua int IntersectsRay(TVec3& p0, TVec3& p1)
  int IntersectsRay(const TVec3& p0, const TVec3& p1) const;
  // 1 when all eight corners of the box are inside.
  //@lua int ContainsAABB(TAABB& box)
  int ContainsAABB(const TAABB& box) const;
  //@lua int IntersectsSolid(TSolid& other)
  int IntersectsSolid(const TSolid& other) const;
  //@lua int IntersectsAABB(TAABB& box)
  int IntersectsAABB(const TAABB& box) const;
  // out[n] := IntersectsAABB(boxes[n]) for each n below the shorter length,
  // with the solid's part of the work done once.
  void IntersectsAABBs(std::span<const TAABB> boxes, std::span<int> out) const;
  // Raises "Bad solid" when a face has the box centre strictly in front.
  //@lua void Check()
  void Check() const;
};

// A box centred on the origin: vertices 0 to 3 at y = -h/2, 4 to 7 at h/2.
Ref<TSolid> SolidBox(float w, float h, float d);
// A four-sided pyramid with apex (0, h/2, 0) and its base at y = -h/2.
Ref<TSolid> SolidPyramid(float w, float h, float d);

}  // namespace engine
