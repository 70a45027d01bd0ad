/*
 * Exposes each surface command as a free function that forwards to the matching TSurface member,
 * so exports and script bindings share one entry point. The only conversion is colour, which
 * travels as 0 to 1 floats here and is stored as bytes in the surface. Loading goes through
 * TSurface::Load, and MergeSurface always returns 0 whatever Add reports.
 */
#include "engine/surface/surface_commands.h"

#include <cmath>

#include "engine/material/material.h"

namespace engine {

int CountVertices(TSurface& surface) { return surface.CountVertices(); }
int CountTriangles(TSurface& surface) { return surface.CountTriangles(); }

int AddVertex(TSurface& surface, const float* position, const float* normal, const float* texcoords0,
              const float* texcoords1) {
  return surface.AddVertex(position, normal, texcoords0, texcoords1);
}

int AddTriangle(TSurface& surface, int a, int b, int c) { return surface.AddTriangle(a, b, c); }

int SetVertexPosition(TSurface& surface, int vertex, const TVec3& position) {
  return surface.SetVertexPosition(vertex, position);
}

int SetVertexNormal(TSurface& surface, int vertex, const TVec3& normal) {
  return surface.SetVertexNormal(vertex, normal);
}

int SetVertexTexCoords(TSurface& surface, int vertex, const TVec2& coordinates, int set) {
  return surface.SetVertexTexCoords(vertex, coordinates, set);
}

int ColorByte(float component) noexcept {
  // Truncated toward zero; the stored byte is the low eight bits. A value
  // that is not a number stores 0.
  const double scaled = std::trunc(double(component) * 255.0);
  // Keeps the conversion to long long inside its range. A NaN fails the comparison and stores 0,
  // as do huge values.
  if (!(std::fabs(scaled) < 4.0e18)) return 0;
  return static_cast<int>(static_cast<long long>(scaled) & 0xFF);
}

int SetVertexColor(TSurface& surface, int vertex, const TVec4& colour) {
  return surface.SetVertexColor(vertex, ColorByte(colour.x), ColorByte(colour.y), ColorByte(colour.z),
                                ColorByte(colour.w));
}

TVec3 GetVertexPosition(TSurface& surface, int vertex) { return surface.GetVertexPosition(vertex); }
TVec3 GetVertexNormal(TSurface& surface, int vertex) { return surface.GetVertexNormal(vertex); }

TVec2 GetVertexTexCoords(TSurface& surface, int vertex, int set) {
  return surface.GetVertexTexCoords(vertex, set);
}

TVec4 GetVertexColor(TSurface& surface, int vertex) {
  // Reverses ColorByte only for in-range input: byte 255 gives 1.0 and byte 127 gives about 0.498.
  return {surface.VertexRed(vertex) / 255.0f, surface.VertexGreen(vertex) / 255.0f,
          surface.VertexBlue(vertex) / 255.0f, surface.VertexAlpha(vertex) / 255.0f};
}

int PaintSurface(TSurface& surface, TMaterial* material) { return surface.Paint(material); }
TMaterial* GetSurfaceMaterial(TSurface& surface) { return surface.material.get(); }
int TriangleVertex(TSurface& surface, int triangle, int corner) { return surface.TriangleVertex(triangle, corner); }

Ref<TSurface> LoadSurface(Stream& source) { return TSurface::Load(source); }
Ref<TSurface> LoadSurface(std::string_view path) { return TSurface::Load(path); }

int MergeSurface(TSurface& surface, TSurface& target, const TMat4* matrix) {
  // Appends the first surface into the target, optionally through the matrix. Add's refusal result
  // is not passed on.
  surface.Add(target, matrix);
  return 0;
}

int LockSurface(TSurface& surface) { return surface.Lock(); }
int UnlockSurface(TSurface& surface) { return surface.Unlock(); }
// Passes 1 to Update; the header calls this the tangent-generating update.
int UpdateSurface(TSurface& surface) { return surface.Update(1); }

}  // namespace engine
