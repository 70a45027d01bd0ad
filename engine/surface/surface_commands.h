// The surface commands: free functions over TSurface for the exports and the
// script functions of the same names.
#pragma once

#include <string_view>

#include "engine/surface/surface.h"

namespace engine {

//@lua global int CountVertices(TSurface& surface)
int CountVertices(TSurface& surface);
//@lua global int CountTriangles(TSurface& surface)
int CountTriangles(TSurface& surface);
// Position required; the others may be null (zeros).
int AddVertex(TSurface& surface, const float* position, const float* normal, const float* texcoords0,
              const float* texcoords1);
//@lua global int AddTriangle(TSurface& surface, int a, int b, int c)
int AddTriangle(TSurface& surface, int a, int b, int c);
//@lua global int SetVertexPosition(TSurface& surface, int vertex, TVec3& position)
int SetVertexPosition(TSurface& surface, int vertex, const TVec3& position);
//@lua global int SetVertexNormal(TSurface& surface, int vertex, TVec3& normal)
int SetVertexNormal(TSurface& surface, int vertex, const TVec3& normal);
//@lua global int SetVertexTexCoords(TSurface& surface, int vertex, TVec2& coordinates, int set)
int SetVertexTexCoords(TSurface& surface, int vertex, const TVec2& coordinates, int set);
// Components 0 to 1: each times 255, truncated toward zero, stored modulo 256.
//@lua global int SetVertexColor(TSurface& surface, int vertex, TVec4& colour)
int SetVertexColor(TSurface& surface, int vertex, const TVec4& colour);
//@lua global TVec3 GetVertexPosition(TSurface& surface, int vertex)
TVec3 GetVertexPosition(TSurface& surface, int vertex);
//@lua global TVec3 GetVertexNormal(TSurface& surface, int vertex)
TVec3 GetVertexNormal(TSurface& surface, int vertex);
//@lua global TVec2 GetVertexTexCoords(TSurface& surface, int vertex, int set)
TVec2 GetVertexTexCoords(TSurface& surface, int vertex, int set);
// Each colour byte divided by 255 (white without colours).
//@lua global TVec4 GetVertexColor(TSurface& surface, int vertex)
TVec4 GetVertexColor(TSurface& surface, int vertex);
//@lua global int PaintSurface(TSurface& surface, TMaterial* material)
int PaintSurface(TSurface& surface, TMaterial* material);
//@lua global TMaterial GetSurfaceMaterial(TSurface& surface)
TMaterial* GetSurfaceMaterial(TSurface& surface);
//@lua global int TriangleVertex(TSurface& surface, int triangle, int corner)
int TriangleVertex(TSurface& surface, int triangle, int corner);
// A lone surface read from a stream or path (see TSurface::Load).
Ref<TSurface> LoadSurface(Stream& source);
Ref<TSurface> LoadSurface(std::string_view path);
int MergeSurface(TSurface& surface, TSurface& target, const TMat4* matrix);
int LockSurface(TSurface& surface);
int UnlockSurface(TSurface& surface);
// Update with tangent generation.
int UpdateSurface(TSurface& surface);

// The byte a colour component in 0 to 1 is stored as.
int ColorByte(float component) noexcept;

}  // namespace engine
