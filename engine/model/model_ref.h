// TModelRef: one loaded model file set, shared by every placed copy
// (TModel) of the same resolved path. It keeps the level meshes (hidden, in
// the mesh loading world), the switch distance of each level, the collision
// shape, the keys of the ".ini" file and the class script of the ".lua"
// file; it makes instances and builds the shape from the coarsest level when
// the model has no shape file.
//
// A template is in the model name map from its first load until its last
// instance is freed; then its Free empties it and takes it out of the map.
#pragma once

#include <array>
#include <map>
#include <string>

#include "engine/physics/shape.h"
#include "engine/scene/list.h"

namespace engine {

class TEntity;
class TModel;
struct TMat4;

//@lua include engine/model/model.h
//@lua class ready=!self->path.empty()
class TModelRef : public Object {
  ENGINE_CLASS(TModelRef)
 public:
  static constexpr int kLevelSlots = 32;
  static constexpr int kDistanceSlots = 8;

  TModelRef();
  // Logs "Deleting model reference ..." and leaves the name map if the map
  // still names this template.
  ~TModelRef() override;

  //@lua field readonly
  std::string path;  // resolved path of the model file; its key in the map
  std::array<Ref<TEntity>, kLevelSlots> LODEntity;  // level 0 first
  std::array<float, kDistanceSlots> LODDistance{20, 40, 80, 160, 320, 1000, 10000, 100000};
  int LOD_count = 0;
  Ref<TShape> shape;  // shared by the instances' bodies
  int instancecount = 0;
  std::map<std::string, std::string> keys{{"class", "Model"}};  // given to every new instance
  std::string scriptsource;  // the ".lua" file as read; nothing reads it
  int scriptflags = 0x7fff;  // the hook bits (ModelHookBit)
  //@lua field readonly
  Ref<TList> instances;      // the live instances
  std::string prefix;        // lower-case bare file name + "_": names the class global
  int everreset = 0;         // 1 once the class script was loaded
  int freeing = 0;           // 1 while Free is under way (Underway)

  // 1 when a read stream opens on the path.
  static int FileExists(const std::string& path);
  // (Re)loads the class script: compiles it into the global prefix +
  // "CreateClass", runs that with the template, re-enables every hook and
  // puts instances that left the world's hook lists back.
  //@lua int ResetLua()
  virtual int ResetLua();
  // The class table's Free, with the class table.
  //@lua int FreeClass()
  virtual int FreeClass();
  // Frees the levels, the class, and leaves the name map; nothing while a
  // Free is under way (the class's Free hook freed the template again).
  //@lua int Free()
  virtual int Free();
  // Sets `model` on the entity and all below it.
  static void SetEntityModel(TEntity& entity, TModel* model);
  // Gives an existing model this template's levels, shape, matrix, script
  // object and keys.
  //@lua int InstanceTo(TModel& model, TMat4* matrix)
  virtual int InstanceTo(TModel& model, const TMat4* matrix);
  // A new model in the current world, instanced from this template; with a
  // parent, attached keeping its local transform.
  //@lua TModel Instance(TEntity* parent, TMat4* matrix)
  virtual Ref<TModel> Instance(TEntity* parent, const TMat4* matrix);
  // Stores the entity in the next slot unless 31 are filled.
  //@lua int AddLODEntity(TEntity* entity)
  virtual int AddLODEntity(TEntity* entity);
  // A static triangle-mesh shape of every surface of the last level and the
  // meshes below it, each with its mesh's global matrix; null without the
  // physics library.
  //@lua TShape BuildShape()
  virtual Ref<TShape> BuildShape();

  // The template in the name map under a resolved path, or null.
  static TModelRef* Find(const std::string& path);
  // Enters the template in the map under its path.
  void EnterNameMap();
};

}  // namespace engine
