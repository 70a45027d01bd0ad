// Exports of the surface family. Vectors made from the host's floats go
// through the vector makers, so a NaN component repeats the one before it.
#include "engine/core/export_frame.h"
#include "engine/material/material.h"
#include "engine/surface/surface_commands.h"

using namespace engine;

namespace {

TSurface& SurfaceArg(void* surface) { return exports::Arg<TSurface>(surface, "surface"); }

const float* In(const float* p, const char* what) {
  if (!p) RuntimeError(std::string(what) + " is null");
  return p;
}

float* Out(float* p, const char* what) {
  if (!p) RuntimeError(std::string(what) + " is null");
  return p;
}

}  // namespace

ENGINE_EXPORT int PaintSurface(void* surface, void* material) {
  return exports::Guard([&] {
    return engine::PaintSurface(SurfaceArg(surface), exports::OptArg<TMaterial>(material, "material"));
  });
}

ENGINE_EXPORT void* GetSurfaceMaterial(void* surface) {
  return exports::Guard([&] { return exports::ToHandle(engine::GetSurfaceMaterial(SurfaceArg(surface))); });
}

ENGINE_EXPORT int CountVertices(void* surface) {
  return exports::Guard([&] { return engine::CountVertices(SurfaceArg(surface)); });
}

ENGINE_EXPORT int CountTriangles(void* surface) {
  return exports::Guard([&] { return engine::CountTriangles(SurfaceArg(surface)); });
}

ENGINE_EXPORT int AddVertex(void* surface, const float* position, const float* normal, const float* texcoords) {
  return exports::Guard([&] {
    TSurface& s = SurfaceArg(surface);
    const float* p = In(position, "position");
    const TVec3 pos = Vec3(p[0], p[1], p[2]);
    const TVec3 n = normal ? Vec3(normal[0], normal[1], normal[2]) : TVec3{};
    const TVec2 t = texcoords ? Vec2(texcoords[0], texcoords[1]) : TVec2{};
    return engine::AddVertex(s, &pos.x, &n.x, &t.x, nullptr);
  });
}

ENGINE_EXPORT int AddTriangle(void* surface, int a, int b, int c) {
  return exports::Guard([&] { return engine::AddTriangle(SurfaceArg(surface), a, b, c); });
}

ENGINE_EXPORT int SetVertexPosition(void* surface, int vertex, const float* position) {
  return exports::Guard([&] {
    const float* p = In(position, "position");
    return engine::SetVertexPosition(SurfaceArg(surface), vertex, Vec3(p[0], p[1], p[2]));
  });
}

ENGINE_EXPORT int SetVertexNormal(void* surface, int vertex, const float* normal) {
  return exports::Guard([&] {
    const float* n = In(normal, "normal");
    return engine::SetVertexNormal(SurfaceArg(surface), vertex, Vec3(n[0], n[1], n[2]));
  });
}

ENGINE_EXPORT int SetVertexTexCoords(void* surface, int vertex, const float* texcoords, int set) {
  return exports::Guard([&] {
    const float* t = In(texcoords, "texture coordinates");
    return engine::SetVertexTexCoords(SurfaceArg(surface), vertex, Vec2(t[0], t[1]), set);
  });
}

ENGINE_EXPORT int SetVertexColor(void* surface, int vertex, const float* color) {
  return exports::Guard([&] {
    const float* c = In(color, "colour");
    return engine::SetVertexColor(SurfaceArg(surface), vertex, Vec4(c[0], c[1], c[2], c[3]));
  });
}

ENGINE_EXPORT int GetVertexPosition(void* surface, int vertex, float* position) {
  return exports::Guard([&] {
    const TVec3 p = engine::GetVertexPosition(SurfaceArg(surface), vertex);
    float* out = Out(position, "position");
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
    return 0;
  });
}

ENGINE_EXPORT int GetVertexNormal(void* surface, int vertex, float* normal) {
  return exports::Guard([&] {
    const TVec3 n = engine::GetVertexNormal(SurfaceArg(surface), vertex);
    float* out = Out(normal, "normal");
    out[0] = n.x, out[1] = n.y, out[2] = n.z;
    return 0;
  });
}

ENGINE_EXPORT int GetVertexTexCoords(void* surface, int vertex, float* texcoords, int set) {
  return exports::Guard([&] {
    const TVec2 t = engine::GetVertexTexCoords(SurfaceArg(surface), vertex, set);
    float* out = Out(texcoords, "texture coordinates");
    out[0] = t.x, out[1] = t.y;
    return 0;
  });
}

ENGINE_EXPORT int GetVertexColor(void* surface, int vertex, float* color) {
  return exports::Guard([&] {
    const TVec4 c = engine::GetVertexColor(SurfaceArg(surface), vertex);
    float* out = Out(color, "colour");
    out[0] = c.x, out[1] = c.y, out[2] = c.z, out[3] = c.w;
    return 0;
  });
}

ENGINE_EXPORT int TriangleVertex(void* surface, int triangle, int corner) {
  return exports::Guard([&] { return engine::TriangleVertex(SurfaceArg(surface), triangle, corner); });
}
