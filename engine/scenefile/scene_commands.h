// LoadScene: reads a ZNE scene file into the current world.
#pragma once

#include <string>

#include "engine/scene/pivot.h"

namespace engine {

// The root pivot of the scene, carrying its top-level keys, with the models
// of the file below it, its groups in the world's root group and its
// terrains; null, without a message, when the file does not open or its
// first line is no ZNE header. Side files are named after the path without
// its extension: "<scene>_height.raw", "<scene>_alpha.dds", "<scene>.vis"
// and "<scene>_vegetation<k>.dat". What the file asks for but cannot have
// (a model or texture that does not load, a side file of the wrong size, a
// user data length that does not fit) is a warning, and the rest of the
// scene is read all the same.
//@lua global TPivot LoadScene(string path)
Ref<TPivot> LoadScene(const std::string& path);

}  // namespace engine
