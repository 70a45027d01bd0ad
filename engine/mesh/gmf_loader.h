// Reading GMF model files into entity trees: meshes and bones with their
// local transforms, surfaces with their arrays, keys, materials, boxes,
// prebuilt collisions and one animation sequence per entity.
//
// The file is outside input: every payload is read within its node's size,
// counts are checked against what the node holds, bone indices must lie in
// 0 to 255, and each surface's index array must address its vertices and its
// arrays must hold one entry per vertex. A file that breaks any of these
// loads as nothing (a warning names the node) and leaves no entity behind.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/object.h"

namespace engine {

class TEntity;
class TGMFNode;
class TMaterial;
class TMesh;
class Stream;

// Loads a GMF file into a new entity tree in the current world and returns
// its root mesh, or null.
Ref<TMesh> LoadGMF(const std::string& path);
// The same from an open stream (from its position; it is closed
// afterwards), finding materials in `folder`.
Ref<TMesh> LoadGMF(Stream& stream, const std::string& folder);

// Interprets one node and its subtree; `current` is the entity or surface
// the node applies to (null at the top). Returns the current object after
// the node. Raises a StreamError for a node whose payload does not hold
// what it announces.
Ref<Object> InterpretGMFNode(TGMFNode& node, Object* current);

// Writes the file's bone count (largest bone index + 1) into the entity,
// its surfaces and, recursively, its children, and the file's frame count
// into sequence 0 of their animation.
void SetGMFBoneCounts(TEntity& entity);

// The material of a surface property: the bare name with ".mat" in the
// file's folder, else as an abstract path; null (with a warning) when
// neither loads.
Ref<TMaterial> LoadGMFMaterial(const std::string& name, const std::string& folder);

// The text after the first "::", up to a second "::" if there is one; the
// whole path when it holds no "::".
std::string StripProtocol(std::string_view path);

}  // namespace engine
