// Loading meshes from files. A file is read once: the tree read from it (the
// master) stays in the hidden mesh loading world with a TMeshReference in the
// name map, and every load returns a copy of it in the current world. FBX
// and COLLADA files are first turned into GMF files beside them by the
// converter programs "modelconv" and "sceneconv".
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/mesh/model_converter.h"  // ConvertFBXToGMF, ConvertDAEToGMF

namespace engine {

class TEntity;
class TMesh;
class TWorld;

// Flags of LoadMesh.
inline constexpr int kLoadMeshQuiet = 1;   // no warning when the path does not resolve
inline constexpr int kLoadMeshUnique = 2;  // a fresh tree in the current world, not shared

// The mesh tree of a file in the current world, attached to the parent
// keeping its local transform; null (with a log line saying why) when the
// path does not resolve, the conversion fails, no loader reads the
// extension or the loader fails. Without a current world it raises "No
// world is current", as every command that makes entities does.
//@lua global TMesh LoadMesh(string path, TEntity* parent) = LoadMesh(path, parent, 0)
Ref<TMesh> LoadMesh(const std::string& url, TEntity* parent, int flags);

// The world that holds the masters of loaded files, made on first use and
// kept; it is never drawn or updated. Null when no world can be made (the
// physics or audio library is missing). Making it leaves the current world
// as it was.
TWorld* MeshLoadingWorld();
// EndRender's step, added at start-up: frees the mesh loading world's contents
// and physics world while the physics library is still loaded.
void FreeMeshLoadingWorld();

}  // namespace engine
