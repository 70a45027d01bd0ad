// TEntity: the base of everything that stands in a scene. It carries a local
// transform (position, rotation, quaternion, scale) and the global matrix
// built from it and the parent's, a place in the tree of parents and
// children, membership of one world, one group and the scene octree, three
// boxes, keys, host callbacks, targets, appearance and the fields that the
// animation and networking subsystems keep on every entity.
//
// A new entity joins the world that is current when it is made. The world
// owns it through its entity list, a parent its children through `kids`.
// Kinds derive from it and answer their own class id (GetClass).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/aabb.h"
#include "engine/core/mat4.h"
#include "engine/core/quat.h"
#include "engine/core/vec3.h"
#include "engine/core/vec4.h"
#include "engine/scene/list.h"

struct NewtonBody;

namespace engine {

class TWorld;
class TGroup;
class TOctreeNode;
class TQuery;
class RenderView;
class TSound;
class TSource;
class TAnimation;

namespace scene {
struct PickState;
}  // namespace scene

// Class ids answered by GetClass, one bit per kind.
enum EntityClass : int {
  kClassEntity = 0,
  kClassMesh = 0x1,
  kClassEmitter = 0x2,
  kClassModel = 0x4,
  kClassBody = 0x8,
  kClassTerrain = 0x10,
  kClassBone = 0x40,
  kClassCamera = 0x80,
  kClassCorona = 0x100,
  kClassSpotLight = 0x200,
  kClassListener = 0x400,
  kClassPivot = 0x800,
  kClassPointLight = 0x2000,
  kClassDirectionalLight = 0x4000,
  kClassController = 0x10000,
};

// Host callback ids of SetCallback.
enum EntityCallbackId : int {
  kCallbackFree = 1,
  kCallbackUpdateMatrix = 2,
  kCallbackCollision = 3,
  kCallbackUpdate = 8,
  kCallbackMessageReceive = 9,
  kCallbackUpdatePhysics = 10,
  kCallbackDraw = 11,
  kCallbackDrawEach = 12,
};

//@lua class ready=self->valid == 1 && self->world
class TEntity : public Object {
  ENGINE_CLASS(TEntity)
 public:
  // A host function address as the host handed it in; 0 for none.
  using HostCallback = void*;
  // The per-contact veto of contact processing: (material, entity, other,
  // position, normal) -> 0 removes the contact.
  using ContactHook = int (*)(const void* material, TEntity* entity, TEntity* other, const TVec3& position,
                              const TVec3& normal);
  // Called once when the entity is freed (set by the networking subsystem).
  using NetworkFreeHook = int (*)(TEntity* entity);

  // Joins the current world; "No world is current" without one.
  TEntity();
  ~TEntity() override;

  // Fields, in declaration order (see the class documentation of each).
  float hierarchalhidestate = 0;
  //@lua field
  float collisiontype = 0;
  //@lua field
  float usegravity = 1;
  //@lua field
  float mass = 0;
  LinkRef link;  // in world->entities
  //@lua field readonly
  Back<TWorld> world;  // the world owns its entities: it frees them before it ends
  //@lua field
  TVec3 position;
  //@lua field
  TVec3 rotation;  // local Euler angles in degrees, kept in step with quaternion
  TQuat quaternion;
  //@lua field
  TVec3 scale{1, 1, 1};
  //@lua field
  TMat4 mat = TMat4::Identity();  // global matrix
  std::map<std::string, std::string> keys;
  //@lua field readonly
  Ref<TList> kids;
  //@lua field readonly
  Ref<TEntity> parent;
  LinkRef parentLink;  // in parent->kids
  //@lua field
  int order = 0;
  LinkRef emitsoundlistlink;
  int _hidden = 0;
  //@lua field readonly
  TAABB localaabb;        // meaningful only while haslocalaabb is 1
  int haslocalaabb = 0;   // kinds with geometry set it with their local box
  //@lua field readonly
  TAABB aabb;
  //@lua field readonly
  TAABB recursiveaabb;
  //@lua field
  int recursiveaabbinvalidated = 1;
  //@lua field
  TVec4 color{1, 1, 1, 1};
  TVec4 specular{1, 1, 1, 1};
  TVec4 ambient{0, 0, 0, 0};
  float shadowdistance = 0;
  //@lua field readonly
  Ref<Object> material;  // the painted TMaterial, shared
  float viewDistance1 = 0;
  float viewDistance2 = 0;
  //@lua field
  int viewdistance = 1;
  //@lua field
  int castshadows = 1;
  NewtonBody* newtonBody = nullptr;
  int useSceneGraph = 0;
  LinkRef nodeupdatelink;
  int valid = 1;
  // 1 while a Free of the entity is under way (Underway): what it calls out
  // to (a model's script hooks, the host's and the network's free
  // callbacks) may free the entity again, and that Free returns at once.
  int freeing = 0;
  Ref<TList> sources;  // TSource voices, made on the first sound
  int sceneGraphID = 0;
  int cullaabb = 0;
  int fastAABBTForm = 1;
  Ref<TEntity> model;  // the TModel whose tree holds this entity
  int rendercallbackticks = -64534;
  int localOrientationChanged = 1;
  int autogroup = 1;
  LinkRef autogrouplink;
  LinkRef updatelink;         // in world->updateentities
  LinkRef updatephysicslink;  // in world->updatephysicsentities
  int queriesenabled = 0;
  //@lua field readonly
  int countrenderableentities = 0;
  //@lua field
  int ispickable = 0;
  std::unique_ptr<std::map<std::string, Ref<Object>>> objects;  // made on first use
  //@lua field
  int groupindex = -1;
  std::vector<Ref<TEntity>> target;  // 16 slots once made
  std::vector<LinkRef> targetlink;   // 16 slots once made
  Ref<TList> targetingentities;      // made on first use
  LinkRef grouplink;
  Ref<TGroup> group;
  //@lua field
  Ref<Object> userdata;  // a TEntityData from the host, or any object from a script
  Ref<Object> userdata1;
  Ref<Object> userdata2;
  Ref<Object> userdata3;
  //@lua field readonly
  Ref<TOctreeNode> octreenode;
  //@lua field readonly
  LinkRef octreenodelink;
  //@lua field readonly
  LinkRef octreenodeupdatelink;  // in world->octreeupdatelist
  int cullticks = 0;
  int cullstate = 0;
  // The index of this entity's entry in its octree node's walk array as
  // last made (-1 for none); see TOctreeNode::WalkEntry.
  int octreeentry = -1;
  HostCallback CollisionCallback = nullptr;
  HostCallback Callback = nullptr;
  HostCallback UpdateMatrixCallback = nullptr;
  HostCallback HideCallback = nullptr;
  HostCallback ShowCallback = nullptr;
  HostCallback FreeCallback = nullptr;
  HostCallback UpdateCallback = nullptr;
  HostCallback MessageReceiveCallback = nullptr;
  HostCallback collisionfilter = nullptr;
  HostCallback UpdatePhysicsCallback = nullptr;
  HostCallback DrawCallback = nullptr;
  HostCallback DrawEachCallback = nullptr;
  ContactHook ContactProcessCallback = nullptr;
  TMat4 lastRenderMatrix;
  int haslastrendermatrix = 0;
  int addedToUpdateList = 0;
  Ref<TAnimation> animation;  // made with the entity, shared by copies
  int animMatrixIndex = 0;
  Ref<Object> animMesh;
  TMat4 originalmatinverse;
  int hasoriginalmatinverse = 0;
  //@lua field readonly
  int bonecount = 0;
  std::map<const Object*, Ref<TQuery>> query;        // per camera
  std::map<const Object*, Ref<TQuery>> activequery;  // per camera
  LinkRef querylink;
  // Networking state. The previous and next samples are meaningful only
  // while their flag is 1.
  //@lua field
  TVec3 networkprevposition;
  //@lua field
  TVec3 networknextposition;
  //@lua field
  TQuat networkprevquat;
  //@lua field
  TQuat networknextquat;
  int networkprevset = 0;
  int networknextset = 0;
  //@lua field
  int networkprevtime = 0;
  //@lua field
  int networknexttime = 0;
  //@lua field
  int networkmatrixreset = 0;
  //@lua field
  int networked = 0;
  //@lua field
  int syncpriority = 0;
  //@lua field
  int sleepframesent = 0;
  //@lua field readonly
  Ref<Object> client;
  //@lua field readonly
  Ref<Object> owner;
  //@lua field
  int localnetworkid = 0;
  //@lua field
  int remotenetworkid = 0;
  NetworkFreeHook freefromnetworkcallback = nullptr;
  //@lua field readonly
  Ref<Object> terminal;

  // Octree membership.
  //@lua void InvalidateRecursiveAABB()
  virtual void InvalidateRecursiveAABB();
  //@lua void RemoveFromOctree()
  virtual void RemoveFromOctree();
  //@lua void UpdateOctreeNode()
  virtual void UpdateOctreeNode();
  // What the octree node's walk entry copies of this entity (its recursive
  // box, shadow range, whether it is shown) changed: the node makes its
  // entries again.
  void OctreeEntryChanged();

  // Readers: with global, in world space.
  //@lua TVec3 GetPosition(int global)
  virtual TVec3 GetPosition(int global) const;
  //@lua TVec3 GetRotation(int global)
  virtual TVec3 GetRotation(int global) const;
  //@lua TVec3 GetScale(int global)
  virtual TVec3 GetScale(int global) const;

  // Frees the entity and its children (see entity.cpp for the order); does
  // nothing once it is freed or while a Free of it is under way.
  //@lua void Free()
  virtual void Free();
  //@lua void RemoveFromGroup()
  virtual void RemoveFromGroup();
  virtual void FreeNewtonBody();
  //@lua void UpdateLocalAABB()
  virtual void UpdateLocalAABB() {}
  //@lua int GetClass()
  virtual int GetClass() const { return kClassEntity; }

  // Setters and motion; each ends with UpdateMatrix(1). The float forms of
  // position, scale, move and turn complete a NaN y or z with Vec3.
  //@lua void SetPositionf(float x, float y, float z, int global)
  virtual void SetPositionf(float x, float y, float z, int global);
  //@lua void SetPosition(TVec3& position, int global)
  void SetPosition(const TVec3& v, int global) { SetPosition(v.Pointer(), global); }
  virtual void SetPosition(const float* v, int global);
  virtual void SetQuat(const TQuat& q, int global);
  //@lua void SetRotationf(float pitch, float yaw, float roll, int global)
  virtual void SetRotationf(float pitch, float yaw, float roll, int global);
  //@lua void SetRotation(TVec3& rotation, int global)
  void SetRotation(const TVec3& v, int global) { SetRotation(v.Pointer(), global); }
  virtual void SetRotation(const float* v, int global);
  //@lua void SetScalef(float x, float y, float z)
  virtual void SetScalef(float x, float y, float z);
  //@lua void SetScale(TVec3& scale)
  void SetScale(const TVec3& v) { SetScale(v.Pointer()); }
  virtual void SetScale(const float* v);
  //@lua void Movef(float x, float y, float z, int flag)
  virtual void Movef(float x, float y, float z, int flag);
  //@lua void Move(TVec3& move, int flag)
  void Move(const TVec3& v, int flag) { Move(v.Pointer(), flag); }
  virtual void Move(const float* v, int flag);
  //@lua void Turnf(float pitch, float yaw, float roll, int global)
  virtual void Turnf(float pitch, float yaw, float roll, int global);
  //@lua void Turn(TVec3& turn, int global)
  void Turn(const TVec3& v, int global) { Turn(v.Pointer(), global); }
  virtual void Turn(const float* v, int global);
  //@lua hidden void Translatef(float x, float y, float z, int global): the vector form keeps the name
  virtual void Translatef(float x, float y, float z, int global);
  //@lua void Translate(TVec3& translation, int global)
  void Translate(const TVec3& v, int global) { Translate(v.Pointer(), global); }
  virtual void Translate(const float* v, int global);
  //@lua void Point(TEntity& target, int axis, float rate, float roll)
  virtual void Point(TEntity& target, int axis, float rate, float roll);
  //@lua void AlignToVectorf(float x, float y, float z, int axis, float rate, float roll)
  virtual void AlignToVectorf(float x, float y, float z, int axis, float rate, float roll);
  //@lua void AlignToVector(TVec3& vector, int axis, float rate, float roll)
  void AlignToVector(const TVec3& v, int axis, float rate, float roll) { AlignToVector(v.Pointer(), axis, rate, roll); }
  virtual void AlignToVector(const float* v, int axis, float rate, float roll);
  // The standing-on-terrain rule for a terrain height h at the entity's
  // global x and z (the terrain's AlignToTerrain supplies h).
  void AlignToElevation(float h);
  virtual void CopyOrientation(const TEntity& source);

  // Groups.
  virtual void SetGroup(TGroup* g, int recursive);
  // Puts the entity in the group's list of its kind and returns the node.
  virtual LinkRef AddToGroup(TGroup& g);

  // Hiding and showing.
  //@lua void Hide()
  virtual void Hide();
  //@lua void Show()
  virtual void Show();
  virtual void ShowUpdate();
  virtual void HideUpdate();
  //@lua int Hidden()
  virtual int Hidden() const;
  virtual void RemoveNode(int recursive);
  virtual void RemoveNodeRefresh(int recursive);
  virtual void RefreshNode(int) {}
  virtual void Stopsources();

  // The matrix and what follows a change of it.
  virtual void UpdateMatrix(int updateChildren);
  virtual void DoUpdateMatrixStuff();
  virtual void UpdateChildren();
  virtual void SetNewtonBodyMatrix();
  virtual void GetNewtonBodyMatrix();
  virtual void UpdateLocalOrientation();
  //@lua void SetMatrix(TMat4& matrix)
  virtual void SetMatrix(const TMat4& m);
  //@lua void UpdateAABB()
  virtual void UpdateAABB();
  //@lua void UpdateRecursiveAABB(int force)
  virtual void UpdateRecursiveAABB(int force);

  // Keys: stored and looked up lower-case; an empty value is never stored.
  //@lua void SetKey(string key, string value)
  virtual void SetKey(const std::string& key, const std::string& value);
  //@lua string GetKey(string key, string def)
  virtual std::string GetKey(const std::string& key, const std::string& def) const;
  // Object keys: none removes the key.
  //@lua void SetObject(string key, Object* object)
  virtual void SetObject(const std::string& key, Object* o);
  //@lua Object GetObject(string key, Object* def)
  virtual Object* GetObject(const std::string& key, Object* def) const;

  // Delay 0 calls the message callback at once; any other delay queues the
  // message in the world until application time reaches now + delay (ms).
  //@lua void SendMessage_(string message, Object* extra, int delay) rename=SendMessage
  virtual void SendMessage_(const std::string& message, Object* extra, int delay);

  // Appearance; a recursive flag repeats the call on every child, in
  // order, with the same value.
  //@lua void SetColorf(float r, float g, float b, float a, int recursive)
  virtual void SetColorf(float r, float g, float b, float a, int recursive);
  //@lua void _SetColor(TVec4& color, int recursive) rename=SetColor
  void _SetColor(const TVec4& c, int recursive) { SetColor(c.Pointer(), recursive); }
  virtual void SetColor(const float* rgba, int recursive);
  //@lua void Paint(TMaterial* material, int recursive)
  virtual void Paint(Object* material, int recursive);  // the TMaterial, or none
  //@lua void SetOrder(int order, int recursive)
  virtual void SetOrder(int order, int recursive);
  //@lua void SetShadowMode(int mode, int recursive)
  virtual void SetShadowMode(int mode, int recursive);
  //@lua int GetShadowMode()
  virtual int GetShadowMode() const { return castshadows; }
  //@lua void SetShadowRange(float range, int recursive)
  virtual void SetShadowRange(float range, int recursive);
  //@lua void SetCollisionType(int type, int recursive)
  virtual void SetCollisionType(int type, int recursive);
  // Classes 0 to 3; any other is a run-time error and changes nothing.
  //@lua void SetViewDistance(int viewClass, int recursive) = self->SetViewDistance(viewClass, recursive)
  virtual void SetViewDistance(int cls, int recursive);
  virtual void SetOcclusionMode(int mode, int recursive);

  // Sound sources playing at the entity; the world keeps the entity in its
  // sound list while any may still play.
  //@lua TSource EmitSound(TSound* sound, float range, float volume, int loop)
  virtual Ref<TSource> EmitSound(TSound* sound, float range, float volume, int loop);
  virtual void Updatesources();

  // Occlusion queries per camera: which 0 is the current query, 1 the
  // previous one.
  virtual void ClearQueries(const Object* camera);
  virtual void EnableQueries();
  virtual void DisableQueries();
  virtual TQuery* GetQuery(const Object* camera, int which) const;
  virtual TQuery* SetQuery(const Object* camera, TQuery* q, int which);
  virtual int QueryVolumeContainsPoint(const TVec3& p, float radius) const;
  virtual void PerformQuery(RenderView& camera);
  virtual void DrawQueryGeometry();
  virtual int OcclusionCulled(RenderView& camera);

  // Culling (cached per render pass) and drawing through a camera. Kinds
  // that answer otherwise override it; the octree walk judges by its copies
  // only the kinds that keep it (TOctreeNode::WalkEntries lists the others).
  virtual int Culled(RenderView& camera);
  // Culled's test itself, without the cache: 1 when culled. CullTestOf is
  // the same for an entity with the given recursive box, shadow range,
  // clip-plane switch and view-range class.
  int CullTest(RenderView& camera) const;
  static int CullTestOf(const TAABB& box, float shadowRange, int clipTest, int viewClass, RenderView& camera);
  // The cull test, then the occlusion test.
  virtual int _Culled(RenderView& camera);
  virtual void Draw(RenderView& camera, int drawChildren);
  virtual void DrawKids(RenderView& camera);
  virtual void DrawBegin();
  virtual void DrawEnd();
  // No hit for a plain entity.
  virtual int RayCast(const TVec3& start, const TVec3& end, TVec3& position, TVec3& normal, float radius, int flag);
  // Tests the running pick's line against the entity's own geometry,
  // recording hits (scene::SetPickResult) and moving the line's end onto
  // them. The line pick asks meshes; the base has no geometry.
  virtual void Pick(scene::PickState& /*pick*/) {}

  // Hierarchy.
  virtual void IncrementRenderableEntities(int n);
  // Raises a run-time error when parent is this entity or a descendant.
  //@lua void SetParent(TEntity* parent, int keepGlobal)
  virtual void SetParent(TEntity* parent, int keepGlobal);
  //@lua TEntity FindChild(string name)
  virtual TEntity* FindChild(const std::string& name);
  //@lua int CountChildren()
  virtual int CountChildren() const;
  // 1-based; "List index out of range" outside 1 to CountChildren.
  //@lua TEntity GetChild(int index)
  virtual TEntity* GetChild(int index) const;

  // A new entity of the same kind in the current world; abstract here.
  //@lua TEntity Copy(int recursive)
  virtual Ref<TEntity> Copy(int recursive);
  virtual void CopyTo(TEntity& dest, int recursive);
  // Moves the entity into another world with its lists, octree place and
  // physics body.
  virtual void SetWorld(TWorld& w);

  // Targets 0 to 15. A freed entity takes none: SetTarget on it only clears
  // the slot.
  //@lua void SetTarget(TEntity* target, int index)
  virtual void SetTarget(TEntity* t, int index);
  virtual void ClearTarget(int index);
  //@lua TEntity GetTarget(int index)
  virtual TEntity* GetTarget(int index) const;
  virtual void RemoveTarget(const TEntity* t);

  // Stores a host callback under its id; other ids are ignored.
  virtual void SetCallback(HostCallback fn, int id);

  // Skeletal animation (entity_animation.cpp). Sequence
  // numbers are shared by the whole tree; an entity without keys in a
  // sequence keeps its pose but passes the call on to its children.
  // Appends the source tree's sequence to this tree, children matched by
  // position.
  virtual int CopyFrames(TEntity& source);
  // Frames of a sequence; 0 for a number outside the list.
  virtual int AnimationLength(int sequence);
  // Drops every sequence (sequence 0 included) of the tree.
  //@lua void ClearAnimation()
  virtual void ClearAnimation();
  //@lua int CountAnimations()
  virtual int CountAnimations();
  // SetFrame with update 1.
  //@lua void Animate(float frame, float blend, int sequence, int recursive)
  virtual void Animate(float frame, float blend, int sequence, int recursive);
  // Poses the entity at a frame of a sequence, blended with its current
  // pose by `blend` (1 or more replaces it); with update the matrices and
  // the skinning matrices follow.
  virtual void SetFrame(float frame, float blend, int sequence, int recursive, int update);
  // Writes the entity's skinning matrix into its animMesh.
  virtual void UpdateAnimationMatrix(int recursive);
  // The nearest ancestor (not the entity itself) that is a mesh with at
  // least one surface, or null.
  virtual TEntity* FindAnimMesh();
  // Entities with keys look up their animMesh again (after a copy).
  virtual void FixAnimMesh();
  // The entity as a mesh with at least one surface (one that can hold
  // skinning matrices), else null; meshes answer.
  virtual TEntity* AsSkinnedMesh() { return nullptr; }
  // Stores a posed entity's skinning matrix (its bind pose's inverse, then
  // its global matrix) in slot `index` of a skinned mesh; meshes answer,
  // other entities hold no skinning matrices.
  virtual void SetSkinMatrix(int /*index*/, const TMat4& /*skin*/) {}
  // Adds the animation of a model file as a new sequence of this tree; the
  // new sequence's number, or -1.
  //@lua int LoadAnimation(string path)
  virtual int LoadAnimation(const std::string& path);

 protected:
  // Kinds that sit in world lists of their own move those nodes here when
  // the entity changes worlds; the base has none.
  virtual void MoveWorldLists(TWorld& from, TWorld& to);
  // Re-creates the physics body in the new world's physics world.
  virtual void MoveNewtonBody(TWorld& from, TWorld& to);
  // Runs a host callback taking the entity, with reclamation held off.
  void CallHost(HostCallback fn);

 private:
  void CheckTargetIndex(int index) const;
};

// The script functions of the entity family: the exports' forms with
// vectors, colours and matrices as objects and results returned.
//@lua include engine/audio/sound.h
//@lua include engine/audio/source.h
//@lua include engine/material/material.h
//@lua global void FreeEntity(TEntity& entity) = entity.Free()
//@lua global TEntity CopyEntity(TEntity& entity, int recursive) = entity.Copy(recursive)
//@lua global void PositionEntity(TEntity& entity, TVec3& position, int global) = entity.SetPosition(position, global)
//@lua global TVec3 EntityPosition(TEntity& entity, int global) = entity.GetPosition(global)
//@lua global void RotateEntity(TEntity& entity, TVec3& rotation, int global) = entity.SetRotation(rotation, global)
//@lua global TVec3 EntityRotation(TEntity& entity, int global) = entity.GetRotation(global)
//@lua global void ScaleEntity(TEntity& entity, TVec3& scale) = entity.SetScale(scale)
//@lua global TVec3 EntityScale(TEntity& entity) = entity.scale
//@lua global TQuat EntityQuat(TEntity& entity) = entity.quaternion
//@lua global void MoveEntity(TEntity& entity, TVec3& move, int flag) = entity.Move(move, flag)
//@lua global void TranslateEntity(TEntity& entity, TVec3& translation, int global)
//@+ = entity.Translate(translation, global)
//@lua global void TurnEntity(TEntity& entity, TVec3& turn, int global) = entity.Turn(turn, global)
//@lua global void AlignToVector(TEntity& entity, TVec3& vector, int axis, float rate, float roll)
//@+ = entity.AlignToVector(vector, axis, rate, roll)
//@lua global void PointEntity(TEntity& entity, TEntity& target, int axis, float rate, float roll)
//@+ = entity.Point(target, axis, rate, roll)
//@lua global void SetEntityMatrix(TEntity& entity, TMat4& matrix) = entity.SetMatrix(matrix)
//@lua global TMat4 GetEntityMatrix(TEntity& entity) = entity.mat
//@lua global void EntityParent(TEntity& entity, TEntity* parent, int keepGlobal) = entity.SetParent(parent, keepGlobal)
//@lua global TEntity GetParent(TEntity& entity) = entity.parent
//@lua global int CountChildren(TEntity& entity) = entity.CountChildren()
//@lua global TEntity GetChild(TEntity& entity, int index) = entity.GetChild(index)
//@lua global TEntity FindChild(TEntity& entity, string name) = entity.FindChild(name)
//@lua global TAABB GetEntityAABB(TEntity& entity) = entity.aabb
//@lua global void SetEntityUserData(TEntity& entity, Object* data) = entity.userdata = Ref<Object>(data)
//@lua global Object GetEntityUserData(TEntity& entity) = entity.userdata
//@lua global void SetEntityKey(TEntity& entity, string key, string value) = entity.SetKey(key, value)
//@lua global string GetEntityKey(TEntity& entity, string key, string def) = entity.GetKey(key, def)
//@lua global void SetEntityTarget(TEntity& entity, TEntity* target, int index) = entity.SetTarget(target, index)
//@lua global TEntity GetEntityTarget(TEntity& entity, int index) = entity.GetTarget(index)
//@lua global void SendEntityMessage(TEntity& entity, string message, Object* extra, int delay)
//@+ = entity.SendMessage_(message, extra, delay)
//@lua global void EntityColor(TEntity& entity, TVec4& color, int recursive) = entity._SetColor(color, recursive)
//@lua global TVec4 GetEntityColor(TEntity& entity) = entity.color
//@lua global void EntityOrder(TEntity& entity, int order, int recursive) = entity.SetOrder(order, recursive)
//@lua global void EntityType(TEntity& entity, int type, int recursive) = entity.SetCollisionType(type, recursive)
//@lua global void EntityOcclusionMode(TEntity& entity, int mode, int recursive)
//@+ = entity.SetOcclusionMode(mode, recursive)
//@lua global void EntityShadowMode(TEntity& entity, int mode, int recursive) = entity.SetShadowMode(mode, recursive)
//@lua global void EntityShadowRange(TEntity& entity, float range, int recursive)
//@+ = entity.SetShadowRange(range, recursive)
//@lua global void EntityViewRange(TEntity& entity, int viewRangeClass, int recursive)
//@+ = entity.SetViewDistance(viewRangeClass, recursive)
//@lua global void HideEntity(TEntity& entity) = entity.Hide()
//@lua global void ShowEntity(TEntity& entity) = entity.Show()
//@lua global int EntityHidden(TEntity& entity) = entity.Hidden()
//@lua global TSource EmitSound(TEntity& entity, TSound* sound, float range, float volume, int loop)
//@+ = entity.EmitSound(sound, range, volume, loop)
//@lua global void PaintEntity(TEntity& entity, TMaterial* material, int recursive) = entity.Paint(material, recursive)
//@lua global Object GetEntityMaterial(TEntity& entity) = entity.material
//@lua global void Animate(TEntity& entity, float frame, float blend, int sequence, int recursive)
//@+ = entity.Animate(frame, blend, sequence, recursive)
//@lua global int LoadAnimation(TEntity& entity, string path) = entity.LoadAnimation(path)
//@lua global int CountAnimations(TEntity& entity) = entity.CountAnimations()
//@lua global int AnimationLength(TEntity& entity, int sequence) = entity.AnimationLength(sequence)
//@lua global void ClearAnimation(TEntity& entity) = entity.ClearAnimation()
//@lua global void SetEntityWorld(TEntity& entity, TWorld& world) = entity.SetWorld(world)
//@lua global int GetEntityClass(TEntity& entity) = entity.GetClass()

// Lower-cases a key byte by byte in the Windows-1252 code page, as keys
// are stored.
std::string LowerKey(const std::string& key);

// True when `e` is a live entity object: not null, an entity, and valid.
bool EntityValid(const TEntity* e);

// The entity a physics body belongs to (the body's user data); null for null.
TEntity* EntityOf(const NewtonBody* body);

// While one is alive, new entities join no world and a new world is not made
// current and gets no physics, render start-up, root group or octree: the
// script interface's constructor globals make objects so, which stay inert
// (nothing to update or draw) until they are released.
class DetachedConstruction {
 public:
  DetachedConstruction() noexcept;
  ~DetachedConstruction();
  DetachedConstruction(const DetachedConstruction&) = delete;
  DetachedConstruction& operator=(const DetachedConstruction&) = delete;
  static bool Active() noexcept;
};

}  // namespace engine
