// The surface commands: free functions over TSurface for the exports and the
// script functions of the same names.
#pragma once

#include <string_view>

#include "engine/surface/surface.h"

namespace engine {

int CountVertices(TSurface& surface);
int CountTriangles(TSurface& surface);
// Position required; the others may be null (zeros).
int AddVertex(TSurface& surface, const float* position, const float* normal, const float* texcoords0,
              const float* texcoords1);
int AddTriangle(TSurface& surface, int a, int b, int c);
int SetVertexPosition(TSurface& surface, int vertex, const TVec3& position);
int SetVertexNormal(TSurface& surface, int vertex, const TVec3& normal);
int SetVertexTexCoords(TSurface& surface, int vertex, const TVec2& coordinates, int set);
// Components 0 to 1: each times 255, truncated toward zero, stored modulo 256.
int SetVertexColor(TSurface& surface, int vertex, const TVec4& colour);
TVec3 GetVertexPosition(TSurface& surface, int vertex);
TVec3 GetVertexNormal(TSurface& surface, int vertex);
TVec2 GetVertexTexCoords(TSurface& surface, int vertex, int set);
// Each colour byte divided by 255 (white without colours).
TVec4 GetVertexColor(TSurface& surface, int vertex);
int PaintSurface(TSurface& surface, TMaterial* material);
TMaterial* GetSurfaceMaterial(TSurface& surface);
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
