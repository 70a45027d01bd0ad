// The MAT files of every surface and of the dust and blood bursts, and the
// one program of the content's own: the full-bright light panels.
#pragma once

#include "tools/content/content_files.h"

namespace content {

void AddMaterials(FileSet& files);

}  // namespace content
