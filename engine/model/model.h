// TModel: one placed copy of a model file set. A model is a rigid body that
// shows one of its levels of detail (its own copies of the template's level
// meshes, sharing their surfaces) and carries a script object of the
// template's class script. Its template (TModelRef) holds what all copies of
// one file share: the level meshes, the switch distances, the shape, the
// keys and the class script.
//
// Each frame the model shows the level that suits the camera's distance and
// the global model detail (UpdateLOD). What happens to a model (keys read or
// written, matrix changes, collisions, targets, messages, drawing, freeing)
// is passed on to the hooks of its script object; a hook that is missing or
// fails is switched off for the whole template (see model_script.cpp).
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "engine/scene/body.h"

namespace engine {

class RenderView;
class TModelRef;

namespace script {
class HookArg;
struct HookResult;
}  // namespace script

// The hook bits of a template's `scriptflags`; a hook is tried only while its
// bit is set.
enum ModelHookBit : int {
  kHookSetKey = 0x1,
  kHookGetKey = 0x2,
  kHookUpdateMatrix = 0x10,
  kHookCollision = 0x20,
  kHookSetTarget = 0x40,
  kHookReceiveMessage = 0x80,
  kHookReset = 0x100,
  kHookLockKeys = 0x200,
  kHookUnlockKeys = 0x400,
  kHookDraw = 0x800,
  kHookDrawEach = 0x1000,
  kAllModelHooks = 0x7fff,
};

//@lua include engine/model/model_ref.h
//@lua class
class TModel : public TBody {
  ENGINE_CLASS(TModel)
 public:
  static constexpr int kLevelSlots = 8;

  // Body construction, then: the world's models list, key "class" =
  // "Model", the root group (as a model), the world's two hook lists.
  TModel();

  LinkRef modelslink;               // in world->models
  LinkRef instancelink;             // in the template's instances
  //@lua field modelref rename=reference readonly
  Ref<TModelRef> modelref;          // the template ("reference" to scripts)
  Ref<TEntity> currentLODEntity;    // the level attached and shown
  std::array<Ref<TEntity>, kLevelSlots> LODEntity;  // this copy's levels
  int updateflag = 0;               // cleared by every level choice; not read
  //@lua field modelupdatelink rename=updatelink readonly
  LinkRef modelupdatelink;          // in world->updatemodels
  //@lua field modelupdatephysicslink rename=updatephysicslink readonly
  LinkRef modelupdatephysicslink;   // in world->updatephysicsmodels
  //@lua field readonly
  //@lua field hierarchicalaabb get=self->recursiveaabb
  LinkRef aabbupdatelink;           // kept empty; dropped on free
  int renderscriptticks = -348474;  // render tick of the last Draw hook
  int updatelodticks = -12312;      // render tick of the last level choice by Draw

  // ---- Entity and body operations ----
  //@lua void Free()
  void Free() override;
  //@lua int GetClass()
  int GetClass() const override { return kClassModel; }
  LinkRef AddToGroup(TGroup& g) override;
  void SetGroup(TGroup* g, int recursive) override;
  //@lua void SendMessage_(string message, Object* extra, int delay) rename=SendMessage
  void SendMessage_(const std::string& message, Object* extra, int delay) override;
  //@lua void SetOrder(int order, int recursive)
  void SetOrder(int order, int recursive) override;
  //@lua void DoUpdateMatrixStuff()
  void DoUpdateMatrixStuff() override;
  //@lua void SetKey(string key, string value)
  void SetKey(const std::string& key, const std::string& value) override;
  //@lua string GetKey(string key, string def)
  std::string GetKey(const std::string& key, const std::string& def) const override;
  void Draw(RenderView& camera, int drawChildren) override;
  //@lua TEntity FindChild(string name)
  TEntity* FindChild(const std::string& name) override;
  //@lua void ClearAnimation()
  void ClearAnimation() override;
  //@lua TEntity Copy(int recursive)
  Ref<TEntity> Copy(int recursive) override;
  //@lua void SetShadowRange(float range, int recursive)
  void SetShadowRange(float range, int recursive) override;
  //@lua void Paint(TMaterial* material, int recursive)
  void Paint(Object* material, int recursive) override;
  //@lua void SetShadowMode(int mode, int recursive)
  void SetShadowMode(int mode, int recursive) override;
  void SetColor(const float* rgba, int recursive) override;
  //@lua void SetCollisionType(int type, int recursive)
  void SetCollisionType(int type, int recursive) override;
  //@lua void SetViewDistance(int viewClass, int recursive)
  void SetViewDistance(int cls, int recursive) override;
  //@lua void SetOcclusionMode(int mode, int recursive)
  void SetOcclusionMode(int mode, int recursive) override;
  //@lua void SetTarget(TEntity* target, int index)
  void SetTarget(TEntity* target, int index) override;
  // The body's Fix, then the Reset hook. (TBody::Fix is not virtual: reach
  // a model's through a model.)
  //@lua void Fix()
  void Fix();

  // ---- Model operations ----
  //@lua int UpdateHierarchicalAABB()
  virtual int UpdateHierarchicalAABB() { return 0; }
  //@lua int AddToAABBUpdateList()
  virtual int AddToAABBUpdateList() { return 0; }
  // 1 while the template's Collision hook is on.
  //@lua int UseCollisionScript()
  //@lua void RemoveFromGroup()
  virtual int UseCollisionScript() const;
  // 1 when the model is to be drawn for the camera (the Draw and DrawEach
  // hooks).
  //@lua int RenderHook(TEntity& camera)
  virtual int RenderHook(TEntity& camera);
  //@lua int LockKeys()
  virtual int LockKeys();
  //@lua int UnlockKeys()
  virtual int UnlockKeys();
  //@lua int RunCollisionScript(TEntity& other, TVec3& position, TVec3& normal, TVec3& force, float speed)
  virtual int RunCollisionScript(TEntity& other, const TVec3& position, const TVec3& normal, const TVec3& force,
                                 float speed);
  // The global script function `name` with the model; 1 when it ran.
  //@lua int InvokeScript(string name)
  virtual int InvokeScript(const std::string& name);
  // The level choice for a view: the distance from the view (for a light's
  // shadow view, from the viewer it serves) to the model.
  virtual void UpdateLOD(RenderView& camera);
  // The same for a camera entity (a view when the entity is one, else its
  // global position).
  void UpdateLOD(TEntity& camera);
  // The level choice for a reference point in world space.
  void ChooseLOD(const TVec3& reference);
  // Sets the template's switch distance of a level below 8; others are
  // ignored.
  //@lua void SetLODDistance(float distance, int level)
  virtual void SetLODDistance(float distance, int level);

  // Calls a hook of the model's script object while its bit is set; clears
  // the bit when the hook is missing or fails. True when the hook ran.
  bool CallHook(int bit, std::string_view name, std::span<const script::HookArg> args = {},
                script::HookResult* result = nullptr) const;

 protected:
  void MoveWorldLists(TWorld& from, TWorld& to) override;

 private:
  // Shows the level at index (hiding and detaching the one shown).
  void ShowLevel(int index);
  // Calls f on each level, in order, until the first empty slot.
  template <class F>
  void ForLevelsUntilEmpty(F&& f);
  // Calls f on each level that is there.
  template <class F>
  void ForLevels(F&& f);
};

// The global model detail (initially 0): added to every level choice, so a
// positive detail shows coarser levels at every distance.
//@lua global void ModelDetail(int detail)
void ModelDetail(int detail);
//@lua global int GetModelDetail()
int GetModelDetail();

}  // namespace engine
