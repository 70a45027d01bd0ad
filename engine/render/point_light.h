// TPointLight: lights the sphere of radius `range` about its position and
// casts shadows in every direction through six square face maps, each drawn
// with a 90 degree view. Only faces whose casters changed are drawn again:
// `drawShadowNeeded` keeps a dynamic and a static bit per face volume v
// (bit 5 - v and bit 11 - v; 0x3f all dynamic faces, 0xfff all of both).
//
// Face p (0 to 5) looks along +x, +z, -x, -z, -y, +y; its map is
// faceshadowbuffer[p] and it is drawn with the volume and the bits of the
// pass table in point_light.cpp. The light pass draws face p as the shared
// pyramid through VolumeMatrix(p) and reads its map through LookupMatrix(p).
#pragma once

#include <array>
#include <vector>

#include "engine/core/solid.h"
#include "engine/render/light.h"

namespace engine {

//@lua class
class TPointLight : public TLight {
  ENGINE_CLASS(TPointLight)
 public:
  static constexpr int kFaces = 6;
  static constexpr int kAllFaces = 0xfff;
  static constexpr int kDynamicFaces = 0x3f;

  // A light of range 10: map size 256, every face to be drawn, occlusion
  // queries on, in the world's root group.
  TPointLight();

  //@lua field
  int updateflags = 0x1f;
  //@lua field readonly
  //@lua field cullingcone get=nullptr
  std::array<TPlane, kFaces> cullingplane{};
  // One pyramid per face volume, in world space.
  //@lua field readonly
  std::vector<Ref<TSolid>> volume = std::vector<Ref<TSolid>>(kFaces);
  // The face maps and the per-face caches of the static casters.
  //@lua field faceshadowbuffer rename=shadowbuffer readonly
  std::vector<Ref<TBuffer>> faceshadowbuffer = std::vector<Ref<TBuffer>>(kFaces);
  //@lua field facestaticshadowbuffer rename=staticshadowbuffer readonly
  std::vector<Ref<TBuffer>> facestaticshadowbuffer = std::vector<Ref<TBuffer>>(kFaces);
  //@lua field readonly
  //@lua field staticmode
  int currentvolume = 0;  // the volume of the face being drawn
  int currentpass = 0;    // the face being drawn

  // The redraw bits of face volume v.
  static int DynamicBit(int v) { return 1 << (5 - v); }
  static int StaticBit(int v) { return 1 << (11 - v); }
  // Face p's volume index, view direction and the global matrix of its view
  // for a light at `position` with shadow offset `offset`.
  static int PassVolume(int pass);
  static TVec3 PassDirection(int pass);
  static TMat4 FaceMatrix(int pass, const TVec3& position, float offset);
  // The light pass's matrices of face p: the lookup into the face's map (a
  // world direction times it gives -x, -y of the face view and its depth
  // axis) and the volume that places the pyramid.
  static TMat4 LookupMatrix(int face);
  static TMat4 VolumeMatrix(int face);

  // The six face pyramids at the light's position.
  //@lua void UpdateVolumes()
  virtual void UpdateVolumes();

  // ---- light -------------------------------------------------------------------
  //@lua int Refresh(TMesh* mesh)
  int Refresh(const TMesh* mesh) override;
  //@lua int AffectsMesh(TMesh& mesh)
  int AffectsMesh(const TMesh&) override { return 1; }
  //@lua int CreateShadowmap()
  int CreateShadowmap() override;
  //@lua void RenderShadow(TCamera& camera)
  //@lua void SetShadowMode(int mode, int recursive)
  //@lua void ClearBatches()
  void RenderShadow(TCamera& camera) override;
  int HasShadowMap() const override { return faceshadowbuffer[0] ? 1 : 0; }
  void DropShadowMaps() override;

  // ---- entity and camera -----------------------------------------------------------
  //@lua int GetClass()
  int GetClass() const override { return kClassPointLight; }
  //@lua void AddToGroup(TGroup& group)
  LinkRef AddToGroup(TGroup& g) override;
  //@lua TEntity Copy(int recursive)
  Ref<TEntity> Copy(int recursive) override;
  //@lua void CopyTo(TEntity& target, int recursive)
  // The cube of half-size `range` about the position.
  //@lua void UpdateAABB()
  void UpdateAABB() override;
  //@lua int CullsAABB(TAABB& box)
  int CullsAABB(const TAABB& box) override;
  //@lua int CullsPoint(TVec3& point, float radius)
  int CullsPoint(const TVec3& point, float radius) override;
  //@lua int QueryVolumeContainsPoint(TVec3& point, float radius)
  int QueryVolumeContainsPoint(const TVec3& p, float radius) const override;
  //@lua void DrawQueryGeometry()
  void DrawQueryGeometry() override;
  //@lua void DrawBegin()
  void DrawBegin() override;
  //@lua void DrawMid()
  void DrawMid() override;
  //@lua void DrawZSortObjects()
  void DrawZSortObjects() override;
  //@lua void DetermineVisibleObjects(int mode)
  void DetermineVisibleObjects(int mode) override;
};

// A point light of that range in the current world, at the parent's origin
// when one is given.
//@lua global TPointLight CreatePointLight(float range, TEntity* parent)
Ref<TPointLight> CreatePointLight(float range, TEntity* parent);

}  // namespace engine
