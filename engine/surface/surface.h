// TSurface: one drawable piece of geometry. Each vertex attribute lives in an
// array of its own (positions, normals, two texture-coordinate sets, colours,
// tangents, binormals, bone indices, bone weights); an index array holds the
// triangles. A surface also keeps its material, a local box, a slot for the
// batch the renderer fills with its instances, and a tree collision of its
// triangles in the shape world that serves ray casts and box queries. The
// renderer draws a surface from its arrays (render/surface_draw.h).
//
// An attribute array exists only once some vertex got a value other than the
// default (normal and texture coordinates 0, colour 255 in every channel);
// entries nobody wrote read as the default. Indices written by the surface
// are 16-bit. Every write into an array releases that array's graphics
// buffer first; Lock uploads them all again.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/aabb.h"
#include "engine/core/class_registry.h"
#include "engine/core/mat4.h"
#include "engine/core/plane.h"
#include "engine/core/vec2.h"
#include "engine/core/vec3.h"
#include "engine/core/vec4.h"
#include "engine/surface/element_array.h"
#include "engine/surface/vertex_array.h"

struct NewtonCollision;

namespace engine {

class Stream;
class TMaterial;
class TShape;

//@lua include engine/material/material.h
//@lua class
class TSurface : public Object {
  ENGINE_CLASS(TSurface)
 public:
  static constexpr int texCoordSets = 2;
  static constexpr int PickDriver = 1;
  // The most vertices that the surface's own 16-bit indices address.
  static constexpr int kMaxShortIndexVertices = 65535;

  //@lua field readonly
  Ref<TMaterial> material;
  Ref<TElementArray> indicearray;
  Ref<TVertexArray> vertexarray;
  Ref<TVertexArray> normalarray;
  std::array<Ref<TVertexArray>, texCoordSets> texcoordarray;
  Ref<TVertexArray> colorarray;
  Ref<TVertexArray> tangentarray;
  Ref<TVertexArray> binormalarray;
  Ref<TVertexArray> boneindicearray;
  Ref<TVertexArray> boneweightarray;
  //@lua field readonly
  TAABB aabb;
  // Tree collision of the triangles in the shape world, and the shape world
  // it was made in.
  NewtonCollision* newtonCollision = nullptr;
  unsigned collisionGeneration = 0;
  int Mode = TElementArray::kTriangles;
  int drawinstanced = 1;
  Ref<Object> batch;  // the renderer's TBatch, made when the surface is first drawn
  std::string preferredMaterialName;
  int updateCollisionNeeded = 1;
  int bonecount = 0;

  TSurface();
  ~TSurface() override;

  // ---- Counts and index access ----
  //@lua int CountVertices()
  int CountVertices() const;
  int IndiceSize() const;
  int CountIndices() const;
  //@lua int CountTriangles()
  int CountTriangles() const;
  //@lua int TriangleVertex(int triangle, int corner)
  int TriangleVertex(int triangle, int corner) const;
  int IndiceVertex(int position) const;

  // ---- Building ----
  // Appends one vertex; the result is its number.
  int AddVertex2(float x, float y, float z, float nx, float ny, float nz, float s0, float t0, float s1, float t1,
                 int r, int g, int b, int a);
  // Pointers to 3, 3, 2 and 2 floats; all but the position may be null
  // (zeros). White colour.
  int AddVertex(const float* position, const float* normal, const float* texcoords0, const float* texcoords1);
  //@lua int AddVertex(TVec3& position, TVec3* normal, TVec2* texcoords0, TVec2* texcoords1)
  //@+ = self->lua_AddVertex(&position, normal, texcoords0, texcoords1)
  int lua_AddVertex(const TVec3* position, const TVec3* normal, const TVec2* texcoords0, const TVec2* texcoords1);
  // The first vertex whose fourteen values equal these exactly, or a new one.
  //@lua int FindVertex(float x, float y, float z, float nx, float ny, float nz, float s0, float t0, float s1,
  //@+ float t1, int r, int g, int b, int a)
  int FindVertex(float x, float y, float z, float nx, float ny, float nz, float s0, float t0, float s1, float t1,
                 int r, int g, int b, int a);
  // Appends one index; the result is its position. A vertex number that the
  // index array's width cannot hold raises an engine error.
  int AddIndice(int vertex);
  //@lua int AddTriangle(int a, int b, int c)
  int AddTriangle(int a, int b, int c);

  // ---- Vertex access: floats ----
  int VertexPosition(int vertex, float x, float y, float z);
  int VertexNormal(int vertex, float x, float y, float z);
  int VertexTexCoords(int vertex, float u, float v, int set);
  int VertexColor(int vertex, int r, int g, int b, int a);
  float VertexX(int vertex) const;
  float VertexY(int vertex) const;
  float VertexZ(int vertex) const;
  float VertexNX(int vertex) const;
  float VertexNY(int vertex) const;
  float VertexNZ(int vertex) const;
  float VertexU(int vertex, int set) const;
  float VertexV(int vertex, int set) const;
  int VertexRed(int vertex) const;
  int VertexGreen(int vertex) const;
  int VertexBlue(int vertex) const;
  int VertexAlpha(int vertex) const;

  // ---- Vertex access: vectors ----
  //@lua TVec3 GetVertexPosition(int vertex)
  TVec3 GetVertexPosition(int vertex) const;
  //@lua TVec3 GetVertexNormal(int vertex)
  TVec3 GetVertexNormal(int vertex) const;
  //@lua TVec3 GetVertexBinormal(int vertex)
  TVec3 GetVertexBinormal(int vertex) const;
  //@lua TVec3 GetVertexTangent(int vertex)
  TVec3 GetVertexTangent(int vertex) const;
  //@lua TVec2 GetVertexTexCoords(int vertex, int set)
  TVec2 GetVertexTexCoords(int vertex, int set) const;
  //@lua TVec4 GetVertexColor(int vertex)
  TVec4 GetVertexColor(int vertex) const;
  // Also grows the box to the new position (it never shrinks here).
  //@lua int SetVertexPosition(int vertex, TVec3& position)
  int SetVertexPosition(int vertex, const TVec3& position);
  //@lua int SetVertexNormal(int vertex, TVec3& normal)
  int SetVertexNormal(int vertex, const TVec3& normal);
  //@lua int SetVertexBinormal(int vertex, TVec3& binormal)
  int SetVertexBinormal(int vertex, const TVec3& binormal);
  //@lua int SetVertexTangent(int vertex, TVec3& tangent)
  int SetVertexTangent(int vertex, const TVec3& tangent);
  //@lua int SetVertexTexCoords(int vertex, TVec2& coordinates, int set)
  int SetVertexTexCoords(int vertex, const TVec2& coordinates, int set);
  // Each channel is stored modulo 256.
  //@lua int SetVertexColor(int vertex, int r, int g, int b, int a)
  int SetVertexColor(int vertex, int r, int g, int b, int a);

  // ---- Material, box, state ----
  // Also names the material the surface asks for, once.
  //@lua int Paint(TMaterial* material)
  int Paint(TMaterial* material);
  //@lua int UpdateAABB()
  int UpdateAABB();
  // Box, collision, tangents when flag is not 0, upload.
  //@lua int Update(int flag)
  int Update(int flag);
  // Drops every array and the collision; keeps material and batch.
  //@lua int Clear()
  int Clear();
  // 1 when every index addresses a vertex and every array holds one entry
  // per vertex.
  int Check() const;
  //@lua int Lock()
  int Lock();
  //@lua int Unlock()
  int Unlock();
  // True while the vertices are mapped for writing (between Lock and Unlock).
  bool Locked() const { return vertexarray && vertexarray->Locked(); }

  // ---- Geometry operations (surface_geometry.cpp) ----
  int UpdateNormals(int smoothing);
  //@lua int UpdateTangentsAndBinormals()
  int UpdateTangentsAndBinormals();
  // Scale null: (1, 1); offset null: (0, 0, 0).
  int BoxMap(const TVec2* scale, const TVec3* offset);
  int Flip();
  int Translate(const float* v);
  int Scale(const float* v);
  int Rotate(const float* angles);
  //@lua int Translate_(TVec3& v) rename=Translate
  int Translate_(const TVec3& v) { return Translate(&v.x); }
  //@lua int Scale_(TVec3& v) rename=Scale
  int Scale_(const TVec3& v) { return Scale(&v.x); }
  //@lua int Rotate_(TVec3& v) rename=Rotate
  int Rotate_(const TVec3& v) { return Rotate(&v.x); }
  //@lua int TForm(TMat4& matrix)
  int TForm(const TMat4& m);
  // Appends this surface to the target (which may be this surface), the
  // positions carried by the matrix when given. 0, changing nothing, when
  // the target's indices could not address the result.
  //@lua int Add(TSurface& target, TMat4* matrix)
  int Add(TSurface& target, const TMat4* matrix);
  // Appends the triangles that the collision tree finds in the box to the
  // target, unindexed; the number appended.
  //@lua int Extract(TAABB& box, TSurface& target, int maximum)
  int Extract(const TAABB& box, TSurface& target, int maximum);
  //@lua int Slice(TPlane& plane, TSurface* front, TSurface* back, int flag)
  int Slice(const TPlane& plane, TSurface* front, TSurface* back, int flag);
  static int SliceTriangle(TSurface* front, TSurface* back, const TVec3& p0, const TVec3& p1, const TVec3& p2,
                           const TPlane& plane, int flag);
  //@lua int IntersectsPlane(TPlane& plane)
  int IntersectsPlane(const TPlane& plane) const;

  // ---- Collision (surface_collision.cpp) ----
  int UpdateCollision();
  int NewtonUpdateCollision();
  // 0 for no hit, else the hit triangle's number plus 1; in surface space.
  //@lua int RayCast(TVec3& start, TVec3& end, TVec3& position, TVec3& normal, float radius, int closest)
  int RayCast(const TVec3& start, const TVec3& end, TVec3& position, TVec3& normal, float radius, int closest);
  int NewtonRayCast(const TVec3& start, const TVec3& end, TVec3& position, TVec3& normal, float radius,
                    int closest);
  int ThornbeamRaycast(const TVec3& start, const TVec3& end, TVec3& position, TVec3& normal, float radius,
                       int closest);
  // The unit normal of the triangle; (0, 0, 0) for a triangle of no area.
  static int TriangleNormal(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2,
                            float z2, TVec3& out);
  int AddToShape(TShape& shape, const TMat4* matrix);
  Ref<TShape> ToShape(const TMat4* matrix);
  Ref<TShape> ToHull(const TMat4* matrix);

  // ---- Surface file (surface_file.cpp) ----
  // Reads one surface into a new lone surface. Null when the path does not
  // open or the version is not 1; a short or inconsistent file raises an
  // engine error and makes no surface.
  static Ref<TSurface> Load(Stream& source);
  static Ref<TSurface> Load(std::string_view path);
  // 1 when written, 0 when the path does not open.
  //@lua int Save(source destination)
  //@+ = destination.stream ? self->Save(*destination.stream) : self->Save(destination.path)
  int Save(Stream& destination);
  int Save(std::string_view path);

  // Bytes per vertex of the position array (0 without one).
  int PositionStride() const;

 private:
  void CheckVertex(int vertex) const;
  void WritePosition(int vertex, float x, float y, float z);
  Ref<TVertexArray>& TexCoordArray(int set);
  const Ref<TVertexArray>& TexCoordArray(int set) const;
  void ReleaseCollision();
  bool CollisionLive() const;
  void GrowBox(const TVec3& p);
  int SetDirection(Ref<TVertexArray>& array, int kind, int vertex, const TVec3& v);
  TVec3 GetDirection(const Ref<TVertexArray>& array, int vertex) const;
  void CheckIndexFits(int vertex) const;
  int AddIndexUnchecked(int vertex);
};

}  // namespace engine
