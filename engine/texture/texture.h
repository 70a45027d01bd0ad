// TTexture: what callers hold of a texture. Every handle refers to a shared
// TTextureReference that owns the GL texture; filter and wrap modes live in
// the reference, so a change through one handle shows through all of them.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/class_registry.h"
#include "engine/texture/texture_reference.h"

namespace engine {

class TPixmap;

//@lua include engine/texture/pixmap.h
//@lua class ready=self->reference
class TTexture : public Object {
  ENGINE_CLASS(TTexture)
 public:
  // Releases the handle (see Free).
  ~TTexture() override;

  //@lua field readonly
  Ref<TTextureReference> reference;
  //@lua field readonly
  int isweakreference = 0;  // non-zero: not counted in the reference's refcount

  // Releases the handle: a counting handle lowers the reference's count, and
  // a count of 0 or less frees the reference. The handle itself stays.
  virtual void Free();
  // 1 when the handle has a live reference with a GL texture, else 0.
  //@lua int IsValid()
  virtual int IsValid();
  // Draws the texture as a 2D rectangle on the current buffer (the renderer's
  // drawing, textures::Hooks()).
  //@lua int Draw(float x, float y, float width, float height)
  virtual int Draw(float x, float y, float width, float height);
  //@lua int Index()
  virtual int Index();
  //@lua int Target()
  virtual int Target();
  // The recorded size; the level is not used.
  //@lua int Width(int level)
  virtual int Width(int level);
  //@lua int Height(int level)
  virtual int Height(int level);
  //@lua string Name()
  virtual std::string Name();
  // The internal format GL reports for a level (binds the texture on the
  // active unit).
  //@lua int Format(int level)
  virtual int Format(int level);
  // Writes level 0 of face 0 to an image file chosen by the extension:
  // "jpg", "bmp", "png", "tga" or "dds". 1 written, 0 not.
  //@lua int Save(string path)
  virtual int Save(std::string_view path);
  //@lua int SetFilter(int mode)
  virtual int SetFilter(int mode);
  //@lua int Clamp(int s, int t, int r)
  virtual int Clamp(int s, int t, int r);
  //@lua int SetPixels(TPixmap& pixmap, int level, int face)
  virtual int SetPixels(const TPixmap& pixmap, int level, int face);
  // A new pixel map of a level (of a cube face), or null when the texture's
  // internal format cannot be read back.
  //@lua TPixmap GetPixels(int level, int face)
  virtual Ref<TPixmap> GetPixels(int level, int face);
  //@lua int GenMipMaps()
  virtual int GenMipMaps();
  // Binds to a texture unit and applies the anisotropy, filter and wrap
  // modes; unit 0 leaves the active unit alone, any other is restored to 0.
  //@lua int Bind(int unit)
  virtual int Bind(int unit);

 private:
  TTextureReference& Live();
};

}  // namespace engine
