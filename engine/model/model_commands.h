// The model commands: loading a model file set, and what the host and the
// scripts ask of a model's template.
#pragma once

#include <string>

#include "engine/model/model.h"
#include "engine/model/model_ref.h"

namespace engine {

// Loads the file set of a model file once into a template and returns a new
// instance of it in the current world (attached to the parent keeping its
// local transform, with the matrix when one is given). While an instance of
// the same resolved path lives, no file is read again. Null (with a
// warning) when the path does not resolve or the model file does not load.
//
// The file set, beside the model file and with its name: the level files
// (name + "lod" + level + the model's extension, e.g. cratelod1.gmf), the
// shape file ".phy" (built from the coarsest level and written when
// missing), the key file ".ini" and the class script ".lua".
//@lua global TModel LoadModel(string path, TEntity* parent) = LoadModel(path, parent, nullptr)
Ref<TModel> LoadModel(const std::string& url, TEntity* parent, const TMat4* matrix);

// The template under the resolved path, or null.
//@lua global TModelRef FindModelReference(string path)
TModelRef* FindModelReference(const std::string& path);

// The template's switch distance of a level 0 to 7; other levels are
// ignored.
//@lua global int SetModelLODDistance(TModel& model, float distance, int level)
int SetModelLODDistance(TModel& model, float distance, int level);
// The shape file the body was loaded from, else the model file's path.
//@lua global string ModelName(TModel& model)
std::string ModelName(const TModel& model);
// The number of levels of the model's template.
//@lua global int CountModelLODEntities(TModel& model)
int CountModelLODEntities(const TModel& model);
// The template's level entity (in the mesh loading world, sharing its
// surfaces with every instance), 0-based; null outside the levels.
//@lua global TEntity GetModelLODEntity(TModel& model, int level)
TEntity* GetModelLODEntity(const TModel& model, int level);

}  // namespace engine
