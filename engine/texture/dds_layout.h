// Where the levels of a DDS file lie: the level chain that writer and reader
// share, and the reader's plan of which levels of which faces it uploads,
// checked against the length of the data before any of it is used.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/texture/dds_info.h"

namespace engine {

inline constexpr std::size_t kDDSHeaderBytes = 128;  // magic and header

struct DDSLevelSize {
  int width = 0;
  int height = 0;
  std::size_t bytes = 0;
};

// `count` levels from a width and height, each halving the one before (at
// least 1). A compressed level takes ceil(w / 4) x ceil(h / 4) blocks of
// `unitBytes`, an uncompressed one w x h pixels of `unitBytes`.
std::vector<DDSLevelSize> DDSLevelChain(int width, int height, int count, int unitBytes, bool compressed);

// One level to define: cube face (0 for 2D), GL level, size and place in the
// data after the header.
struct DDSUpload {
  int face = 0;
  int level = 0;
  int width = 0;
  int height = 0;
  std::size_t offset = 0;
  std::size_t bytes = 0;
};

struct DDSPlan {
  unsigned target = 0;          // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP
  unsigned internalFormat = 0;  // GL internal format
  unsigned pixelFormat = 0;     // GL_BGR or GL_BGRA for uncompressed data
  bool compressed = false;
  int width = 0;  // size of GL level 0
  int height = 0;
  int fileLevels = 0;     // levels per face in the file (at least 1)
  int definedLevels = 0;  // GL levels per face that are defined
  std::vector<DDSUpload> uploads;
};

// Plans the upload of a DDS file whose header is `info` and whose data after
// the header is `dataLength` bytes. The texture quality drops the largest
// levels of 2D textures and uncompressed cube maps (a level is kept when its
// number is at least quality - 1, it is the last, or a side is 64 or less).
// False, planning nothing, for a file the engine does not read: a side of 0
// or above `maxTextureSize`, more than 32 levels, a volume texture, a 2D
// image one pixel high, a non-square cube, a missing cube face, a FourCC
// other than DXT1, DXT3, DXT5, or data too short for any level it announces.
bool PlanDDS(const IDDSInfo& info, std::size_t dataLength, int quality, int maxTextureSize, DDSPlan& plan);

}  // namespace engine
