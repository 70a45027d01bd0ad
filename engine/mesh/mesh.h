// TMesh: the drawable entity. It holds an ordered collection of surfaces,
// kept twice in the same order: as a list (`surfaces`) and as an array
// (`surfaces_`, walked when drawing). Copies of a loaded mesh share their
// TSurface objects, and with them the geometry and the batch: every copy
// adds one instance (its matrix, skinning matrices and colour) to each
// surface's batch when it is drawn, and a geometry change on a shared
// surface shows on every copy.
//
// A mesh also keeps the shadow-casting lights whose shadows cover it (light
// entities of the renderer, reached through mesh/hooks.h) and queues itself
// in its world's mesh update array when it moves or shows, so the world's
// render step can refresh those lights.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/plane.h"
#include "engine/core/vec2.h"
#include "engine/core/vec3.h"
#include "engine/scene/entity.h"

namespace engine {

class TMaterial;
class TMeshReference;
class TSurface;

//@lua include engine/surface/surface.h
//@lua include engine/material/material.h
//@lua include engine/mesh/mesh_reference.h
//@lua class
class TMesh : public TEntity {
  ENGINE_CLASS(TMesh)
 public:
  // Joins the current world and its mesh list, its root group and the
  // scene graph; key "class" is "Mesh".
  TMesh();
  ~TMesh() override;

  LinkRef meshlink;  // in world->meshes
  //@lua field readonly
  Ref<TList> surfaces;  // TSurface, in order
  //@lua field readonly
  Ref<TMeshReference> reference;  // the shared loaded file this mesh copies
  // Skinning matrices handed to the batch with every instance; the mesh is
  // animated while it is not empty.
  std::vector<float> animMatrix;
  // Shadow-casting lights whose shadows cover the mesh.
  std::map<const TEntity*, Ref<TEntity>> affectedLights;
  int meshupdatearrayposition = 0;  // slot in world->meshupdatemap while queued
  std::vector<Ref<TSurface>> surfaces_;  // the same surfaces as `surfaces`

  // ---- Entity operations ----
  //@lua void Free()
  void Free() override;
  //@lua void RemoveFromGroup()
  void RemoveFromGroup() override;
  //@lua void UpdateLocalAABB()
  void UpdateLocalAABB() override;
  int GetClass() const override { return kClassMesh; }
  LinkRef AddToGroup(TGroup& g) override;
  //@lua void Hide()
  void Hide() override;
  //@lua void Show()
  void Show() override;
  void ShowUpdate() override;
  void HideUpdate() override;
  //@lua void UpdateMatrix(int updateChildren)
  void UpdateMatrix(int updateChildren) override;
  void DoUpdateMatrixStuff() override;
  //@lua void SetMatrix(TMat4& matrix)
  void SetMatrix(const TMat4& m) override;
  void Draw(RenderView& camera, int drawChildren) override;
  Ref<TEntity> Copy(int recursive) override;
  void CopyTo(TEntity& dest, int recursive) override;
  //@lua void Paint(TMaterial* material, int recursive)
  void Paint(Object* material, int recursive) override;
  void SetShadowMode(int mode, int recursive) override;
  // In the mesh's own space; see mesh.cpp.
  int RayCast(const TVec3& start, const TVec3& end, TVec3& position, TVec3& normal, float radius,
              int closest) override;
  // Each surface against the pick's line, filtered by collision type (the
  // surface material's, else the mesh's); a hit shortens the line.
  void Pick(scene::PickState& pick) override;
  TEntity* AsSkinnedMesh() override { return CountSurfaces() > 0 ? this : nullptr; }
  // Slots start as the identity (the bind pose) when the first is written;
  // an index outside the mesh's bonecount slots writes nothing.
  void SetSkinMatrix(int index, const TMat4& skin) override;

  // ---- Mesh operations ----
  // A world-space plane: 1 all surfaces in front, -1 all behind, else 0.
  //@lua int IntersectsPlane(TPlane& plane)
  virtual int IntersectsPlane(const TPlane& plane);
  virtual int IsShadowCaster() const;
  // Queues the mesh in its world's mesh update array (at most once). 1 when
  // queued, 0 when the mesh casts no shadows.
  virtual int AddToUpdateList();
  virtual void ClearAffectedLights();
  // The length of `surfaces_`.
  //@lua int CountSurfaces()
  virtual int CountSurfaces() const;
  virtual void UpdateAffectedLights();
  virtual void RefreshAffectedLights();
  virtual int Animated() const { return animMatrix.empty() ? 0 : 1; }
  // Appends this mesh's surfaces to the other mesh's surfaces of the same
  // material objects (made when missing); boxes are not updated.
  //@lua int Add(TMesh& other)
  virtual int Add(TMesh& other);
  virtual int Rotate(const TVec3& rotation);
  virtual int Scalet(float x, float y, float z);
  // Every surface updated (box, collision, tangents, upload), then the
  // mesh's boxes, lock, lights, update list and scene-graph node.
  //@lua int Update()
  virtual int Update();
  virtual int TranslateSurfaces(const TVec3& offset);
  //@lua int Lock()
  virtual int Lock();
  virtual int UpdateNormals(int smoothing);
  // The first surface whose material is that very object, or null.
  virtual TSurface* FindSurface(const TMaterial* material) const;
  // 1-based; "List index out of range" outside 1 to the count.
  //@lua TSurface GetSurface(int index)
  virtual TSurface* GetSurface(int index) const;
  //@lua TSurface AddSurface(TMaterial* material)
  virtual TSurface* AddSurface(TMaterial* material);

  // Appends an existing surface to both collections (lone surfaces wrapped
  // by a loader, decals).
  void AppendSurface(TSurface& surface);

 protected:
  // The mesh list and the mesh update array follow the mesh into another
  // world.
  void MoveWorldLists(TWorld& from, TWorld& to) override;

 private:
  // The test that Hide and Show use before touching the lights: some
  // surface's material casts shadows, or no surface has a material.
  bool ShadowTestOfVisibility() const;
  void LeaveUpdateList();
};

// The world render step's pass over its mesh update array: every queued
// mesh leaves the array, and one that moved since it was last drawn (or was
// never drawn) has its affected lights rebuilt; then the array is emptied.
void RefreshMovedMeshes(TWorld& world);

// ---- Commands ----

// A new empty mesh; with a parent it is attached keeping its local
// transform.
//@lua global TMesh CreateMesh(TEntity* parent)
Ref<TMesh> CreateMesh(TEntity* parent);
// The mesh's AddSurface; with no mesh a lone surface.
//@lua global TSurface CreateSurface(TMesh* mesh, TMaterial* material)
//@lua global int CountSurfaces(TMesh& mesh) = mesh.surfaces->Count()
//@lua global TSurface GetSurface(TMesh& mesh, int index) = mesh.GetSurface(index)
//@lua global TSurface FindSurface(TMesh& mesh, TMaterial* material) = mesh.FindSurface(material)
Ref<TSurface> CreateSurface(TMesh* mesh, TMaterial* material);
//@lua global int TranslateMesh(TMesh& mesh, TVec3& offset)
int TranslateMesh(TMesh& mesh, const TVec3& offset);
//@lua global int RotateMesh(TMesh& mesh, TVec3& rotation)
int RotateMesh(TMesh& mesh, const TVec3& rotation);
//@lua global int ScaleMesh(TMesh& mesh, TVec3& scale)
int ScaleMesh(TMesh& mesh, const TVec3& scale);
//@lua global int FlipMesh(TMesh& mesh)
int FlipMesh(TMesh& mesh);
//@lua global int UpdateMesh(TMesh& mesh)
int UpdateMesh(TMesh& mesh);
// Scale null: (1, 1); offset null: (0, 0, 0).
//@lua global int BoxMapMesh(TMesh& mesh, TVec2* scale, TVec3* offset)
int BoxMapMesh(TMesh& mesh, const TVec2* scale, const TVec3* offset);
// Merges every source surface into the destination surface of the source
// mesh's own material.
//@lua global int AddMesh(TMesh& source, TMesh& destination)
int AddMesh(TMesh& source, TMesh& destination);
// The path of the mesh's shared reference; empty without one.
//@lua global string MeshName(TMesh& mesh)
std::string MeshName(const TMesh& mesh);
// A new mesh of the source surface's triangles inside the box of the
// radius about the position; null when none (or no surface).
//@lua global TMesh CreateDecal(TSurface* surface, TVec3& position, float radius, int flags)
Ref<TMesh> CreateDecal(Object* source, const TVec3& position, float radius, int flags);

}  // namespace engine
