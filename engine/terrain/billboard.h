// TBillboard: the far-field stand-in of one vegetation layer in one quadtree
// leaf: a quad surface (primitive mode 7, no indices) with four vertices per
// instance of the layer in the leaf. Each vertex carries the instance centre
// as its position, the instance axes (rows i, j, k of its matrix) in the
// normal, tangent (unit 2) and binormal (unit 3) arrays, the corner of the
// atlas cell in texture set 0 and the corner offset in world units in set 1;
// the billboard vertex shader turns each quad to the camera and picks the
// atlas cell from the view direction.
//
// Also here: the impostor atlas of a layer (six 256 x 256 views of its last
// level in a 1024 x 512 colour texture and a normal texture of the same
// size), generated once and cached as DDS files beside the model, or below
// the current folder's "Materials/Billboards" when the model's folder cannot
// be written.
#pragma once

#include <string>
#include <vector>

#include "engine/core/aabb.h"
#include "engine/surface/surface.h"
#include "engine/texture/texture.h"

namespace engine {

class TBillboard : public TSurface {
  ENGINE_CLASS(TBillboard)
 public:
  // GL quads: four vertices per instance, no indices.
  static constexpr int kQuads = 7;

  float distancetocamera = 0;

  // 1 when this billboard is farther than the other, -1 when nearer, 0 when
  // equal: billboards sort nearest first.
  int Compare(const TBillboard& other) const;
};

namespace vegetation {

// The atlas: its size and the size of one view's cell.
constexpr int kAtlasWidth = 1024;
constexpr int kAtlasHeight = 512;
constexpr int kAtlasCell = 256;
constexpr int kAtlasViews = 6;

// The union box of the surfaces' boxes (each updated first), updated; all
// zero for none.
TAABB SurfacesBox(const std::vector<Ref<TSurface>>& surfaces);
// Updates the box and answers half of its largest extent.
float ModelSize(TAABB& box);

// The two cache files of a model: next to the model (its path without the
// extension, plus "_billboard.dds" and "_billboarddot3.dds"), and in the
// fallback folder "Materials/Billboards" below the current folder (the
// model's file name without folder and extension, plus the same endings).
// Folders may be separated by "/" or "\\" in the model path.
struct BillboardFiles {
  std::string colour, normals;
};
BillboardFiles BesideModel(const std::string& modelPath);
BillboardFiles InFallbackFolder(const std::string& modelPath);
// The model's file name without folder ("pine.gmf" for "trees\\pine.gmf").
std::string FileName(const std::string& path);

// Renders the six views of the surfaces into the two 1024 x 512 RGBA
// textures (colour attachment 0 and 1 of a render target): yaw 0, 90, 180
// and 270 in the top row at x = 0, 256, 512, 768, pitch 90 and 270 in the
// second row at x = 0 and 256, each view an orthographic projection of the
// surfaces' union box; everything else transparent black. The current
// buffer and shader are restored. 0 when no render target could be made.
int GenerateBillboardTextures(const std::vector<Ref<TSurface>>& surfaces, TTexture& colour, TTexture& normals);

// Finds the layer's atlas textures: loads the cached files (beside the
// model, then in the fallback folder); when either is missing, generates
// both from the surfaces, prints "Generating billboard textures for
// \"<file name>\"...", and writes them beside the model, or in the fallback
// folder (made when missing) when that write fails. Both textures, or none
// when they could not be made (no model path, no graphics window or no
// surfaces).
struct BillboardTextures {
  Ref<TTexture> colour, normals;
};
BillboardTextures FindBillboardTextures(const std::string& modelPath, const std::vector<Ref<TSurface>>& surfaces);

}  // namespace vegetation

}  // namespace engine
