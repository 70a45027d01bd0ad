// The mesh commands: what the exports and the script functions of the mesh
// family forward to.
#include "engine/material/material.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_reference.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"

namespace engine {

namespace {

// The box of CreateDecal, made once and reused.
TAABB& DecalBox() {
  // Allocated on the first call and never deleted; every CreateDecal call rewrites all six bounds
  // and calls Update before the box is used, so nothing carries over from the call before.
  static TAABB* box = new TAABB;
  return *box;
}

}  // namespace

Ref<TMesh> CreateMesh(TEntity* parent) {
  Ref<TMesh> m = New<TMesh>();
  if (parent) m->SetParent(parent, 0);
  return m;
}

Ref<TSurface> CreateSurface(TMesh* mesh, TMaterial* material) {
  // With a mesh, the surface comes from AddSurface and so joins both of the mesh's collections;
  // without one it belongs to no mesh and is only painted here.
  if (mesh) return Ref<TSurface>(mesh->AddSurface(material));
  Ref<TSurface> s = New<TSurface>();
  s->Paint(material);
  return s;
}

int TranslateMesh(TMesh& mesh, const TVec3& offset) {
  // The hold keeps the mesh alive while its surfaces and boxes are changed.
  Ref<TEntity> hold(&mesh);
  for (const Ref<TSurface>& s : mesh.surfaces_) {
    // The lock state is read before the change so that only surfaces that were locked are locked
    // again, which uploads their changed arrays.
    const bool locked = s->Locked();
    s->Translate(&offset.x);
    s->UpdateAABB();
    s->UpdateCollision();
    if (locked) s->Lock();
  }
  // Only the boxes are refreshed: unlike RotateMesh there is no full Update, so tangents, lights,
  // the update list and the scene-graph node are left as they were.
  mesh.UpdateLocalAABB();
  mesh.UpdateAABB();
  return 0;
}

int RotateMesh(TMesh& mesh, const TVec3& rotation) {
  Ref<TEntity> hold(&mesh);
  for (const Ref<TSurface>& s : mesh.surfaces_) {
    const bool locked = s->Locked();
    s->Rotate(&rotation.x);
    s->UpdateAABB();
    s->UpdateCollision();
    if (locked) s->Lock();
  }
  // Update runs each surface's full update and then locks every surface, so surfaces that were
  // unlocked end up locked as well.
  return mesh.Update();
}

int ScaleMesh(TMesh& mesh, const TVec3& scale) {
  Ref<TEntity> hold(&mesh);
  // Scalet already ends in Update, so the mesh goes through Update twice here.
  mesh.Scalet(scale.x, scale.y, scale.z);
  return mesh.Update();
}

int FlipMesh(TMesh& mesh) {
  for (const Ref<TSurface>& s : mesh.surfaces_) {
    s->Flip();
    // Every surface is locked after flipping, whatever its earlier state; boxes and collision are
    // not refreshed.
    s->Lock();
  }
  return 0;
}

int UpdateMesh(TMesh& mesh) { return mesh.Update(); }

int BoxMapMesh(TMesh& mesh, const TVec2* scale, const TVec3* offset) {
  for (const Ref<TSurface>& s : mesh.surfaces_) {
    const bool locked = s->Locked();
    s->BoxMap(scale, offset);
    if (locked) s->Lock();
  }
  return 0;
}

int AddMesh(TMesh& source, TMesh& destination) {
  Ref<TEntity> holdSource(&source), holdDestination(&destination);
  // The source entity's own material, not each surface's: every source surface merges into the one
  // destination surface of this material (or of no material when this is null or not a TMaterial).
  auto* material = dynamic_cast<TMaterial*>(source.material.get());
  // A copy, so that when source and destination are the same mesh the surfaces added during the
  // loop are not walked.
  const std::vector<Ref<TSurface>> from = source.surfaces_;
  for (const Ref<TSurface>& s : from) {
    // Looked up on every pass, so the surface made on the first pass is found by the later ones.
    TSurface* target = destination.FindSurface(material);
    if (!target) {
      target = destination.AddSurface(nullptr);
      target->Paint(material);
    }
    s->Add(*target, nullptr);
  }
  destination.UpdateAABB();
  // The node is refreshed only when both the world and the mesh use the scene graph.
  if (destination.world && destination.world->usescenegraph && destination.useSceneGraph) destination.RefreshNode(0);
  return 0;
}

std::string MeshName(const TMesh& mesh) {
  return mesh.reference ? mesh.reference->path : std::string();
}

Ref<TMesh> CreateDecal(Object* source, const TVec3& position, float radius, int) {
  TAABB& box = DecalBox();
  // For position (1, 2, 3) and radius 0.5 the box runs from (0.5, 1.5, 2.5) to (1.5, 2.5, 3.5).
  box.x0 = position.x - radius, box.y0 = position.y - radius, box.z0 = position.z - radius;
  box.x1 = position.x + radius, box.y1 = position.y + radius, box.z1 = position.z + radius;
  box.Update();
  auto* from = dynamic_cast<TSurface*>(source);
  if (!from) return nullptr;
  Ref<TSurface> s = New<TSurface>();
  // Extract returning 0 means no triangles were taken; the new surface is then dropped with no
  // mesh made.
  if (from->Extract(box, *s, 32) == 0) return nullptr;
  Ref<TMesh> mesh = New<TMesh>();
  mesh->AppendSurface(*s);
  const TVec2 scale{2 * radius, 2 * radius};
  // With position (1, 2, 3) and radius 0.5 the scale is (1, 1) and the offset (-0.5, -1.5, -2.5),
  // so the mapping spans the decal box's edge length.
  const TVec3 offset{radius - position.x, radius - position.y, radius - position.z};
  s->BoxMap(&scale, &offset);
  s->UpdateAABB();
  mesh->UpdateLocalAABB();
  mesh->UpdateAABB();
  // Tangents are built last, after the box mapping has set the coordinates they depend on.
  s->UpdateTangentsAndBinormals();
  return mesh;
}

}  // namespace engine
