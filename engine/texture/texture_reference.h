// TTextureReference: one OpenGL texture object, shared by every TTexture
// handle on it. Loaded textures are entered in the texture name map under
// their resolved path; created textures have no name.
#pragma once

#include <string>
#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/shared_name_map.h"

namespace engine {

class TPixmap;
class TTexture;

class TTextureReference : public Object {
  ENGINE_CLASS(TTextureReference)
 public:
  // Generates the GL texture name (0 without a current context).
  TTextureReference();
  // Logs "Deleting texture reference" for a reference that still has a
  // name, then frees what is left.
  ~TTextureReference() override;

  int refcount = 0;                  // counting handles
  std::string name;                  // resolved path of a loaded texture
  int _target = 0x0DE1;              // GL_TEXTURE_1D, GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP
  int _index = 0;                    // GL texture name; 0 after Free
  std::vector<int> framebuffer = std::vector<int>(6, 0);   // per cube face, owned
  std::vector<int> renderbuffer = std::vector<int>(6, 0);  // per cube face, owned
  int filter = 0;                    // 0 leave GL alone, 1 mipmapped, 2 linear, 3 nearest
  int format = 0;                    // GL internal format last defined here
  int _width = 0;
  int _height = 0;
  std::vector<int> clampmode = std::vector<int>(3, 0);  // S, T, R: non-zero clamps
  std::string tagname;
  int leformat = 0;                  // format code given to CreateTexture

  // The texture name map's entry under a resolved path, or null.
  static TTextureReference* Find(const std::string& path);
  static SharedNameMap<TTextureReference>& NameMap();

  // Leaves the name map, clears a named global that holds this reference and
  // deletes the GL objects. Safe to run again.
  virtual void Free();
  // Builds the mip chain from level 0.
  virtual void GenMipmaps();
  // A new counting handle on this reference.
  virtual Ref<TTexture> Instance();
  // Defines a level (of a cube face) from a pixel map; records its size.
  virtual void SetPixels(const TPixmap& pixmap, int level, int face);
};

}  // namespace engine
