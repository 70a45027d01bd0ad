// Exports of the mesh family: the mesh commands and the primitive meshes.
// Vectors made from the host's floats go through the vector makers, so a
// NaN component repeats the one before it.
#include "engine/core/export_frame.h"
#include "engine/material/material.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/primitives.h"
#include "engine/surface/surface.h"

using namespace engine;

namespace {

// `what` names the argument for exports::Arg; AddMesh passes "source" and "destination" so its two
// handles are told apart.
TMesh& MeshArg(void* mesh, const char* what = "mesh") { return exports::Arg<TMesh>(mesh, what); }
// The parent is optional: a null handle gives a null parent and an unparented entity.
TEntity* ParentArg(void* parent) { return exports::OptArg<TEntity>(parent, "parent"); }

}  // namespace

ENGINE_EXPORT void* CreateMesh(void* parent) {
  // Each export runs its body inside exports::Guard; handle-returning ones turn the returned Ref
  // into a handle with ToHandle.
  return exports::Guard([&] { return exports::ToHandle(engine::CreateMesh(ParentArg(parent))); });
}

ENGINE_EXPORT void* CreatePlane(void* parent) {
  return exports::Guard([&] { return exports::ToHandle(engine::CreatePlane(ParentArg(parent))); });
}

ENGINE_EXPORT void* CreateCube(void* parent) {
  return exports::Guard([&] { return exports::ToHandle(engine::CreateCube(ParentArg(parent))); });
}

ENGINE_EXPORT void* CreateSphere(int segments, void* parent) {
  return exports::Guard([&] { return exports::ToHandle(engine::CreateSphere(segments, ParentArg(parent))); });
}

ENGINE_EXPORT void* CreateCylinder(int segments, int capped, void* parent) {
  return exports::Guard(
      [&] { return exports::ToHandle(engine::CreateCylinder(segments, capped, ParentArg(parent))); });
}

ENGINE_EXPORT void* CreateCone(int segments, int capped, void* parent) {
  return exports::Guard([&] { return exports::ToHandle(engine::CreateCone(segments, capped, ParentArg(parent))); });
}

ENGINE_EXPORT void* CreateDecal(void* surface, const float* position, float radius, int flags) {
  return exports::Guard([&] {
    // The surface handle is converted untyped with ToObject, so a handle of another kind still
    // reaches CreateDecal, which returns null for it.
    const TVec3 p = exports::MadeVecArg<TVec3>(position, "position");
    return exports::ToHandle(engine::CreateDecal(exports::ToObject(surface), p, radius, flags));
  });
}

ENGINE_EXPORT int TranslateMesh(void* mesh, const float* offset) {
  return exports::Guard([&] {
    // The mesh is resolved before the vector is read, so a bad mesh argument is checked ahead of a
    // bad offset.
    TMesh& m = MeshArg(mesh);
    return engine::TranslateMesh(m, exports::MadeVecArg<TVec3>(offset, "offset"));
  });
}

ENGINE_EXPORT int RotateMesh(void* mesh, const float* rotation) {
  return exports::Guard([&] {
    TMesh& m = MeshArg(mesh);
    return engine::RotateMesh(m, exports::MadeVecArg<TVec3>(rotation, "rotation"));
  });
}

ENGINE_EXPORT int ScaleMesh(void* mesh, const float* scale) {
  return exports::Guard([&] {
    TMesh& m = MeshArg(mesh);
    return engine::ScaleMesh(m, exports::MadeVecArg<TVec3>(scale, "scale"));
  });
}

ENGINE_EXPORT int AddMesh(void* source, void* destination) {
  return exports::Guard(
      [&] { return engine::AddMesh(MeshArg(source, "source"), MeshArg(destination, "destination")); });
}

ENGINE_EXPORT int FlipMesh(void* mesh) {
  return exports::Guard([&] { return engine::FlipMesh(MeshArg(mesh)); });
}

ENGINE_EXPORT void* CreateSurface(void* mesh, void* material) {
  return exports::Guard([&] {
    // Unlike the command, a mesh is required here through MeshArg, so this export never makes a
    // lone surface.
    return exports::ToHandle(engine::CreateSurface(&MeshArg(mesh), exports::OptArg<TMaterial>(material, "material")));
  });
}

ENGINE_EXPORT int CountSurfaces(void* mesh) {
  // Counts the `surfaces` list rather than `surfaces_`, which holds the same surfaces in the same
  // order.
  return exports::Guard([&] { return MeshArg(mesh).surfaces->Count(); });
}

ENGINE_EXPORT void* GetSurface(void* mesh, int index) {
  // The index is 1-based, as GetSurface expects.
  return exports::Guard([&] { return exports::ToHandle(MeshArg(mesh).GetSurface(index)); });
}

ENGINE_EXPORT void* FindSurface(void* mesh, void* material) {
  return exports::Guard([&] {
    return exports::ToHandle(MeshArg(mesh).FindSurface(exports::OptArg<TMaterial>(material, "material")));
  });
}

ENGINE_EXPORT int UpdateMesh(void* mesh) {
  return exports::Guard([&] { return engine::UpdateMesh(MeshArg(mesh)); });
}

ENGINE_EXPORT const char* MeshName(void* mesh) {
  return exports::Guard([&]() -> const char* {
    TMesh& m = MeshArg(mesh);
    // A mesh with no reference gives a null pointer here, where the MeshName command gives an
    // empty string.
    if (!m.reference) return nullptr;
    return exports::ReturnString(engine::MeshName(m));
  });
}
