// Reading an image file into a pixel map (terrain heights and alpha maps):
// PNG and JPEG files are decoded here; any other file is loaded as a texture
// (DDS) and read back from the card. Row 0 of the pixel map is the image's
// top row.
#pragma once

#include <string_view>

#include "engine/texture/pixmap.h"

namespace engine {

// An RGBA pixel map of the image, or null when it cannot be read.
Ref<TPixmap> ReadImage(std::string_view path);

}  // namespace engine
