// The texture commands: loading, creation, the engine-wide texture settings
// (trilinear switch, anisotropy level, texture quality) and the capability
// answers. All but the settings need a current GL context.
#pragma once

#include <string_view>

#include "engine/texture/texture.h"

namespace engine {

// Loads a texture through the texture loader registry, shared with every
// earlier load of the same resolved path. Flag 1: quiet. Null on failure,
// with a warning in the log (see LoadSharedAsset).
//@lua global TTexture LoadTexture(string path, int flags)
Ref<TTexture> LoadTexture(std::string_view url, int flags);

// An empty texture of a format code 1 to 11 (ENGINE_TEXTURE_* of
// include/engine.h; filter mode linear): 1D when the height is 1. Null when
// a side exceeds the card's maximum or format 9 is not supported;
// RuntimeError "Invalid texture format specified." for a code outside 1 to
// 11. Collects nothing: callers run a collection first where one is due (the
// export does).
//@lua global TTexture CreateTexture(int width, int height, int format)
Ref<TTexture> CreateTexture(int width, int height, int format);

// An empty cube map, clamped on all three axes; faces are defined later.
// Null when a side exceeds the card's maximum. The format is not used.
//@lua global TTexture CreateCubemap(int width, int height, int format)
Ref<TTexture> CreateCubemap(int width, int height, int format);

// The GL formats of a CreateTexture code for the open context.
struct TextureFormatChoice {
  int internalFormat = 0;
  int pixelFormat = 0;
  int bytesPerPixel = 0;
};
// False for a code outside 1 to 11; a code the context cannot take (9
// without packed floats) gives internalFormat 0.
bool ChooseTextureFormat(int code, TextureFormatChoice& out);

//@lua global int AFilterSupported()
int AFilterSupported();  // "GL_EXT_texture_filter_anisotropic", cached
//@lua global int MaxAFilter()
int MaxAFilter();        // 1 without anisotropic filtering
// Sets the anisotropy level to at least 1; a level above MaxAFilter is ignored.
//@lua global void AFilter(float level)
void AFilter(float level);
//@lua global void TFilter(int mode)
void TFilter(int mode);  // trilinear switch for filter mode 1
//@lua global void SetTextureQuality(int quality)
void SetTextureQuality(int quality);  // mip levels the DDS reader drops

float AnisotropyLevel();
int TrilinearFilter();
int TextureQuality();

// The format code CreateTexture was given (0 for other textures).
//@lua global int TextureFormat(TTexture& texture)
int TextureFormat(TTexture& texture);
// Writes level 0 to an image file by its extension (see TTexture::Save).
//@lua global int SaveTexture(TTexture& texture, string path)
//@lua global int TextureFilter(TTexture& texture, int mode) = texture.SetFilter(mode)
//@lua global string TextureName(TTexture& texture) = texture.Name()
//@lua global int TextureWidth(TTexture& texture) = texture.Width(0)
//@lua global int TextureHeight(TTexture& texture) = texture.Height(0)
//@lua global int ClampTexture(TTexture& texture, int s, int t, int r) = texture.Clamp(s, t, r)
int SaveTexture(TTexture& texture, std::string_view path);

// Unbinds every target of a unit (the texture form binds it).
//@lua global void BindTexture(TTexture* texture, int unit)
void BindTexture(TTexture* texture, int unit);
//@lua global int MaxTextureUnits()
int MaxTextureUnits();  // at most 32
//@lua global int MaxTextureSize()
int MaxTextureSize();

// The shader model the context offers: 4 with "GL_EXT_gpu_shader4", else 3.
int TextureShaderModel();

}  // namespace engine
