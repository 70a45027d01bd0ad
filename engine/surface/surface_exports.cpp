// Exports of the surface family. Vectors made from the host's floats go
// through the vector makers, so a NaN component repeats the one before it.
#include "engine/core/export_frame.h"
#include "engine/material/material.h"
#include "engine/surface/surface_commands.h"

using namespace engine;

namespace {

// Turns a host handle into a TSurface reference; "surface" is the argument name the helper is
// given for its reports.
TSurface& SurfaceArg(void* surface) { return exports::Arg<TSurface>(surface, "surface"); }

}  // namespace

ENGINE_EXPORT int PaintSurface(void* surface, void* material) {
  // Runs the body inside exports::Guard and returns whatever Guard produces. Only the material
  // argument is optional.
  return exports::Guard([&] {
    return engine::PaintSurface(SurfaceArg(surface), exports::OptArg<TMaterial>(material, "material"));
  });
}

ENGINE_EXPORT void* GetSurfaceMaterial(void* surface) {
  // The material pointer, null when the surface has none, is turned back into a host handle.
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
    // The position is required, while the normal and the single texture-coordinate set default to
    // zero vectors when the host passes null.
    const TVec3 pos = exports::MadeVecArg<TVec3>(position, "position");
    const TVec3 n = exports::OptMadeVecArg<TVec3>(normal, "normal").value_or(TVec3{});
    const TVec2 t = exports::OptMadeVecArg<TVec2>(texcoords, "texcoords").value_or(TVec2{});
    // The host provides only the first texture-coordinate set; the second is passed as null.
    return engine::AddVertex(s, &pos.x, &n.x, &t.x, nullptr);
  });
}

ENGINE_EXPORT int AddTriangle(void* surface, int a, int b, int c) {
  return exports::Guard([&] { return engine::AddTriangle(SurfaceArg(surface), a, b, c); });
}

ENGINE_EXPORT int SetVertexPosition(void* surface, int vertex, const float* position) {
  return exports::Guard([&] {
    // The vector is built before the surface handle is resolved, so an unreadable vector is found
    // first.
    const TVec3 p = exports::MadeVecArg<TVec3>(position, "position");
    return engine::SetVertexPosition(SurfaceArg(surface), vertex, p);
  });
}

ENGINE_EXPORT int SetVertexNormal(void* surface, int vertex, const float* normal) {
  return exports::Guard([&] {
    const TVec3 n = exports::MadeVecArg<TVec3>(normal, "normal");
    return engine::SetVertexNormal(SurfaceArg(surface), vertex, n);
  });
}

ENGINE_EXPORT int SetVertexTexCoords(void* surface, int vertex, const float* texcoords, int set) {
  return exports::Guard([&] {
    const TVec2 t = exports::MadeVecArg<TVec2>(texcoords, "texcoords");
    return engine::SetVertexTexCoords(SurfaceArg(surface), vertex, t, set);
  });
}

ENGINE_EXPORT int SetVertexColor(void* surface, int vertex, const float* color) {
  return exports::Guard([&] {
    // Host colours are 0 to 1 floats and are turned into stored bytes by ColorByte inside
    // SetVertexColor.
    const TVec4 c = exports::MadeVecArg<TVec4>(color, "color");
    return engine::SetVertexColor(SurfaceArg(surface), vertex, c);
  });
}

ENGINE_EXPORT int GetVertexPosition(void* surface, int vertex, float* position) {
  // Output exports run through exports::Do, and VecOut copies the result into the host's float
  // buffer.
  return exports::Do(
      [&] { exports::VecOut(engine::GetVertexPosition(SurfaceArg(surface), vertex), position, "position"); });
}

ENGINE_EXPORT int GetVertexNormal(void* surface, int vertex, float* normal) {
  return exports::Do(
      [&] { exports::VecOut(engine::GetVertexNormal(SurfaceArg(surface), vertex), normal, "normal"); });
}

ENGINE_EXPORT int GetVertexTexCoords(void* surface, int vertex, float* texcoords, int set) {
  return exports::Do([&] {
    exports::VecOut(engine::GetVertexTexCoords(SurfaceArg(surface), vertex, set), texcoords, "texcoords");
  });
}

ENGINE_EXPORT int GetVertexColor(void* surface, int vertex, float* color) {
  // The colour comes back as four floats, each byte divided by 255.
  return exports::Do([&] { exports::VecOut(engine::GetVertexColor(SurfaceArg(surface), vertex), color, "color"); });
}

ENGINE_EXPORT int TriangleVertex(void* surface, int triangle, int corner) {
  return exports::Guard([&] { return engine::TriangleVertex(SurfaceArg(surface), triangle, corner); });
}
