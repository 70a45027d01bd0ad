/*
 * Carries out the texture commands: shared loading, creation of blank 1D, 2D and cube-map
 * textures, mapping engine format codes to GL formats, and the process-wide texture settings. The
 * settings sit in one heap object reached through S() that is never destroyed. Anisotropy support
 * and the maximum level are asked of GL once and cached there, but support is cached only after a
 * context answers. CreateTexture needs its steps in order: set the target, bind, define level 0
 * cleared to zero, record the size, then apply the filter.
 */
#include "engine/texture/texture_commands.h"

#include <GL/glew.h>

#include <algorithm>

#include "engine/core/error.h"
#include "engine/core/shared_asset_loading.h"
#include "engine/core/zeroed.h"
#include "engine/platform/glcaps.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/texture_loader.h"
#include "include/engine.h"

namespace engine {
namespace {

struct Settings {
  int trilinear = 0;
  float anisotropy = 1.0f;
  int quality = 1;
  // -1 marks a value not yet asked of GL; 0 or more is the cached answer.
  int anisotropySupported = -1;  // not yet tested
  int maxAnisotropy = -1;        // not yet queried
};
Settings& S() {
  static auto* s = new Settings;
  return *s;
}

// An empty version string is taken to mean that no context is current yet.
bool ContextAnswers() { return !GLVersionString().empty(); }

}  // namespace

Ref<TTexture> LoadTexture(std::string_view url, int flags) {
  return LoadSharedAsset<TTexture>(url, flags, "texture", TTextureLoader::Registry(), TTextureReference::NameMap());
}

int TextureShaderModel() { return GLExtensionSupported("GL_EXT_gpu_shader4") ? 4 : 3; }

bool ChooseTextureFormat(int code, TextureFormatChoice& out) {
  const bool nvidia = GLVendorId() == glcaps::kNvidia;
  const bool model4 = TextureShaderModel() == 4;
  switch (code) {
    case ENGINE_TEXTURE_LUMINANCE8: out = {GL_LUMINANCE8, GL_LUMINANCE, 1}; return true;
    case ENGINE_TEXTURE_ALPHA8: out = {GL_ALPHA8, GL_ALPHA, 1}; return true;
    case ENGINE_TEXTURE_RGB8: out = {GL_RGB8, GL_RGB, 3}; return true;
    case ENGINE_TEXTURE_RGBA8: out = {GL_RGBA8, GL_RGBA, 4}; return true;
    case ENGINE_TEXTURE_DEPTH24: out = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, 1}; return true;
    case ENGINE_TEXTURE_RGBA16F: out = {GL_RGBA16F_ARB, GL_RGBA, 4}; return true;
    case ENGINE_TEXTURE_LUMINANCE_FLOAT:
      // bytesPerPixel only sizes the zero buffer uploaded when the driver cannot clear textures.
      out = {nvidia ? (model4 ? GL_LUMINANCE16F_ARB : GL_RGBA32F_ARB) : GL_LUMINANCE32F_ARB, GL_LUMINANCE, 4};
      return true;
    case ENGINE_TEXTURE_RGBA32F: out = {GL_RGBA32F_ARB, GL_RGBA, 4}; return true;
    case ENGINE_TEXTURE_R11G11B10F:
      out = {GLExtensionSupported("GL_EXT_packed_float") ? GL_R11F_G11F_B10F_EXT : 0, GL_RGBA, 4};
      return true;
    case ENGINE_TEXTURE_DEPTH32: out = {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, 1}; return true;
    case ENGINE_TEXTURE_LUMINANCE32F:
      if (nvidia && !model4)
        out = {GL_RGBA32F_ARB, GL_LUMINANCE, 16};
      else
        out = {GL_LUMINANCE32F_ARB, GL_LUMINANCE, 4};
      return true;
    default: return false;
  }
}

Ref<TTexture> CreateTexture(int width, int height, int format) {
  const int maxSize = MaxTextureSize();
  // Sides of 0 or below are refused as well as those over the card's maximum.
  if (width > maxSize || height > maxSize || width < 1 || height < 1) return nullptr;
  TextureFormatChoice choice;
  if (!ChooseTextureFormat(format, choice)) RuntimeError("Invalid texture format specified.");
  // Happens for R11G11B10F when the packed-float extension is missing.
  if (!choice.internalFormat) return nullptr;

  auto ref = New<TTextureReference>();
  ref->leformat = format;
  // The level starts cleared, so reading a new texture gives zeros. A driver
  // that clears textures itself gets an empty level cleared on its side;
  // otherwise zeros are uploaded.
  const bool clearInDriver = GLClearTextureSupported() != 0;
  // Stays empty when the driver clears, so the upload gets a null pointer and GL only reserves
  // storage.
  ZeroedArray<std::uint8_t> zeros;
  if (!clearInDriver) {
    // Example: 256 x 256 RGBA8 needs 256 * 256 * 4 = 262144 zero bytes.
    zeros = AllocateZeroed<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                         static_cast<std::size_t>(choice.bytesPerPixel));
    if (!zeros) RuntimeError("Null buffer");
  }

  Ref<TTexture> handle = ref->Instance();
  // Must be set before Bind, which binds to the reference's target.
  ref->_target = height == 1 ? GL_TEXTURE_1D : GL_TEXTURE_2D;
  handle->Bind(0);
  {
    PixelStoreScope store;
    // Row length equal to the width with byte alignment makes GL read the zero buffer as tightly
    // packed rows.
    store.Unpack(width, 1);
    store.Pack(width, 1);
    const auto pixelFormat = static_cast<GLenum>(choice.pixelFormat);
    if (height == 1)
      glTexImage1D(GL_TEXTURE_1D, 0, choice.internalFormat, width, 0, pixelFormat, GL_UNSIGNED_BYTE, zeros.get());
    else
      glTexImage2D(GL_TEXTURE_2D, 0, choice.internalFormat, width, height, 0, pixelFormat, GL_UNSIGNED_BYTE,
                   zeros.get());
    // A null data pointer makes glClearTexImage fill level 0 with zeros.
    if (clearInDriver) glClearTexImage(static_cast<GLuint>(ref->_index), 0, pixelFormat, GL_UNSIGNED_BYTE, nullptr);
    glFinish();
  }
  ref->_width = width;
  ref->_height = height;
  // SetFilter stores the mode and binds again, so the filter parameters are applied now that level
  // 0 exists.
  handle->SetFilter(2);
  ref->format = choice.internalFormat;
  return handle;
}

// No lower bound on the sides and no face storage here; the format argument is ignored.
Ref<TTexture> CreateCubemap(int width, int height, int) {
  const int maxSize = MaxTextureSize();
  if (width > maxSize || height > maxSize) return nullptr;
  auto ref = New<TTextureReference>();
  Ref<TTexture> handle = ref->Instance();
  ref->_target = GL_TEXTURE_CUBE_MAP;
  handle->Bind(0);
  handle->Clamp(1, 1, 1);
  ref->_width = width;
  ref->_height = height;
  return handle;
}

int AFilterSupported() {
  auto& s = S();
  if (s.anisotropySupported >= 0) return s.anisotropySupported;
  // Not cached, so a later call asks again once a context exists.
  if (!ContextAnswers()) return 0;  // ask again once a context exists
  s.anisotropySupported = GLExtensionSupported("GL_EXT_texture_filter_anisotropic");
  return s.anisotropySupported;
}

int MaxAFilter() {
  if (!AFilterSupported()) return 1;
  auto& s = S();
  if (s.maxAnisotropy < 0) {
    GLfloat v = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &v);
    // The float maximum is truncated, e.g. 16.0 becomes 16.
    s.maxAnisotropy = static_cast<int>(v);
  }
  return s.maxAnisotropy;
}

void AFilter(float level) {
  // A level above the maximum is ignored rather than clamped; below 1 it becomes 1. With a maximum
  // of 16, AFilter(32) keeps the old level and AFilter(0.5) stores 1.
  if (level > static_cast<float>(MaxAFilter())) return;
  S().anisotropy = std::max(1.0f, level);
}

void TFilter(int mode) { S().trilinear = mode; }
void SetTextureQuality(int quality) { S().quality = quality; }
float AnisotropyLevel() { return S().anisotropy; }
int TrilinearFilter() { return S().trilinear; }
int TextureQuality() { return S().quality; }

int TextureFormat(TTexture& texture) {
  if (!texture.reference) RuntimeError("The texture has been freed.");
  return texture.reference->leformat;
}

int SaveTexture(TTexture& texture, std::string_view path) { return texture.Save(path); }

void BindTexture(TTexture* texture, int unit) {
  if (texture) {
    texture->Bind(unit);
    return;
  }
  if (unit != 0) glActiveTexture(GLEnumAt(GL_TEXTURE0, unit));
  // A null texture unbinds all four targets on the unit; any unit other than 0 is restored to unit
  // 0.
  for (GLenum target : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP}) glBindTexture(target, 0);
  if (unit != 0) glActiveTexture(GL_TEXTURE0);
}

// Capped at 32 whatever the card reports.
int MaxTextureUnits() { return std::min(32, GLMaxTextureImageUnits()); }
int MaxTextureSize() { return GLMaxTextureSize(); }

}  // namespace engine
