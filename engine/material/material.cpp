/*
 * Implements the TMaterial handle over a shared TMaterialReference, and the GL state switching
 * around drawing. Every accessor goes through Live, which raises a run-time error once the handle
 * has released its reference. Enable binds each slot's texture, forces wrap modes, sets the render
 * states, colour and colour masks, then calls the host's enable callback and copies the shading
 * values into the shader environment. Disable follows it on the same material, putting fixed
 * defaults back and restoring each texture's own wrap modes. DepthSortOf reads the zsort and
 * overlay flags for the renderer.
 */
#include "engine/material/material.h"

#include <GL/glew.h>

#include <algorithm>

#include "engine/core/error.h"
#include "engine/core/globals.h"
#include "engine/material/material_commands.h"
#include "engine/material/shader.h"
#include "engine/material/shader_environment.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/texture.h"
#include "engine/texture/texture_commands.h"

namespace engine {
namespace {

constexpr GLenum kWraps[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};

// The texture a slot's tag names: the global object of that name when it is
// a texture with a live reference.
TTexture* TaggedTexture(const std::string& tag) {
  // The tag is looked up by name on each Enable and Disable, so changing the named global takes
  // effect on the next call.
  Object* o = globals::GetObject(tag);
  return o && o->IsA(TTexture::StaticClass()) ? static_cast<TTexture*>(o) : nullptr;
}

// A texture without a live reference cannot be bound and is skipped.
bool Usable(const TTexture* t) { return t && t->reference; }

// The texture of a slot (its own, else the one its tag names) when it can be
// bound; null otherwise.
TTexture* SlotTexture(const TMaterialReference& m, std::size_t slot) {
  TTexture* texture = m.texture[slot].get();
  if (!texture && !m.texturetag[slot].empty()) texture = TaggedTexture(m.texturetag[slot]);
  return Usable(texture) ? texture : nullptr;
}

// A nonzero entry in the texture's own clamp modes clamps that axis; an axis past the end of its
// list does not.
bool OwnClamp(const TTexture& t, int axis) {
  const auto& modes = t.reference->clampmode;
  return axis < static_cast<int>(modes.size()) && modes[static_cast<std::size_t>(axis)] != 0;
}

// Maps a texture target to the query that returns the texture bound to it; any other target is
// queried as 2D.
GLenum BindingQuery(GLenum target) {
  switch (target) {
    case GL_TEXTURE_1D: return GL_TEXTURE_BINDING_1D;
    case GL_TEXTURE_CUBE_MAP: return GL_TEXTURE_BINDING_CUBE_MAP;
    case GL_TEXTURE_RECTANGLE_ARB: return GL_TEXTURE_BINDING_RECTANGLE_ARB;
    default: return GL_TEXTURE_BINDING_2D;
  }
}

void SetBlend(int mode) {
  glEnable(GL_BLEND);
  switch (mode) {
    case kBlendAlpha: glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
    case kBlendLight: glBlendFunc(GL_ONE, GL_ONE); break;
    case kBlendShade: glBlendFunc(GL_ZERO, GL_SRC_COLOR); break;
    case kBlendMod2x: glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR); break;
    default: break;  // blending on, the function left as it is
  }
}

// glPolygonStipple reads its 32 x 32 bits under the unpack state of the
// moment; the scope makes that state plain (tight 4-byte rows, no skips,
// first bit in the high bit, no pixel buffer) and puts the caller's back.
void UploadStipple() {
  PixelStoreScope store;
  glPolygonStipple(StippleMask().data());
}

}  // namespace

const ClassInfo& TMaterial::StaticClass() {
  return DescribeClass<TMaterial, Object>("TMaterial");
}

TMaterial::~TMaterial() {
  if (!reference) return;
  // The reference is moved out first, so the handle is already empty while Free runs.
  Ref<TMaterialReference> ref = std::move(reference);
  --ref->refcount;
  if (ref->refcount <= 0) ref->Free();
}

TMaterialReference& TMaterial::Live() {
  if (!reference) RuntimeError("The material has been freed.");
  return *reference;
}

void TMaterial::CheckSlot(int slot) {
  if (slot < 0 || slot >= TMaterialReference::maxTextures)
    RuntimeError("Texture slot " + std::to_string(slot) + " is out of range (0 to 31).");
}

int TMaterial::SetKey(const std::string& key, const std::string& value) {
  Live().keys[key] = value;
  return 0;
}

std::string TMaterial::GetKey(const std::string& key, const std::string& fallback) {
  const auto& keys = Live().keys;
  const auto it = keys.find(key);
  // An empty stored value counts as missing, so after SetKey(k, "") GetKey returns the fallback.
  return it == keys.end() || it->second.empty() ? fallback : it->second;
}

int TMaterial::SetShader(TShader* shader, int which) {
  (which == 0 ? Live().shader : Live().shadowshader) = shader;
  return 0;
}

TShader* TMaterial::GetShader(int which) { return (which == 0 ? Live().shader : Live().shadowshader).get(); }

int TMaterial::SetColor(const float* rgba) {
  if (!rgba) RuntimeError("The colour pointer is null.");
  // Reads four floats, so the caller must supply all four.
  Live().color = TVec4{rgba[0], rgba[1], rgba[2], rgba[3]};
  return 0;
}

int TMaterial::SetTexture(TTexture* texture, int slot) {
  // The slot is checked before Live, so a bad slot is reported even on a freed handle.
  CheckSlot(slot);
  TMaterialReference& m = Live();
  // With the tag cleared, the new texture (or an empty slot, when it is null) is used at draw time
  // instead of a tagged global.
  m.texturetag[static_cast<std::size_t>(slot)].clear();
  m.texture[static_cast<std::size_t>(slot)] = texture;
  return 0;
}

TTexture* TMaterial::GetTexture(int slot) {
  CheckSlot(slot);
  return Live().texture[static_cast<std::size_t>(slot)].get();
}

std::string TMaterial::GetName() { return Live().name; }

void TMaterial::SetCallback(void* callback, int id) {
  TMaterialReference& m = Live();
  switch (id) {
    case kMaterialCallbackEnable: m.EnableCallback = callback; break;
    case kMaterialCallbackDraw: m.DrawCallback = callback; break;
    case kMaterialCallbackDisable: m.DisableCallback = callback; break;
    default: break;
  }
}

void TMaterial::CallHost(void* callback) {
  if (!callback) return;
  // The Ref keeps the material counted while host code runs, even if the callback drops the
  // caller's handle.
  Ref<TMaterial> hold(this);
  CollectorHold noReclaim;
  reinterpret_cast<void (*)(void*)>(callback)(this);
}

void TMaterial::CallDrawCallback(Object* entity) {
  void* callback = Live().DrawCallback;
  if (!callback) return;
  Ref<TMaterial> hold(this);
  // The entity is held as well, for the same reason as the material.
  Ref<Object> holdEntity(entity);
  CollectorHold noReclaim;
  reinterpret_cast<void (*)(void*, void*)>(callback)(this, entity);
}

void TMaterial::Enable() {
  // The Ref keeps the shared reference alive through Enable, since the host's enable callback
  // could release this handle.
  Ref<TMaterialReference> ref(&Live());
  TMaterialReference& m = *ref;
  // Units beyond what the GPU reports, or beyond the material's slots, are left alone.
  const int units = std::min(MaxTextureUnits(), TMaterialReference::maxTextures);
  for (int i = 0; i < units; ++i) {
    TTexture* texture = SlotTexture(m, static_cast<std::size_t>(i));
    if (!texture) continue;
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
    texture->Bind(0);
    const auto target = static_cast<GLenum>(texture->Target());
    for (int axis = 0; axis < 3; ++axis) {
      // A material clamp mode of exactly 1 forces edge clamping; any other value defers to the
      // texture's own setting.
      const bool clamp = m.ClampMode(i, axis) == 1 || OwnClamp(*texture, axis);
      glTexParameteri(target, kWraps[axis], clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    }
  }
  // Unit 0 is made active again so that later texture calls do not land on the last material unit.
  glActiveTexture(GL_TEXTURE0);
  if (m.overlay) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the overlay's fragments toward the viewer so that coplanar decals pass the depth test.
    glPolygonOffset(-1.0f, -10.0f);
  }
  // Only states that differ from the fixed defaults are changed, and Disable restores exactly
  // these.
  if (!m.depthmask) glDepthMask(GL_FALSE);
  if (!m.cullface) glDisable(GL_CULL_FACE);
  if (!m.depthtest) glDisable(GL_DEPTH_TEST);
  if (m.blendmode) SetBlend(m.blendmode);
  if (m.stipple) {
    glEnable(GL_POLYGON_STIPPLE);
    UploadStipple();
  }
  glColor4f(m.color.x, m.color.y, m.color.z, m.color.w);
  // Per-buffer masks need both the draw-buffers-2 flag and the loaded entry point; an entry of 0
  // switches off every channel of that buffer.
  if (shader_flags::DrawBuffers2() && glColorMaskIndexedEXT) {
    for (int i = 0; i < 4; ++i)
      if (!m.colormask[static_cast<std::size_t>(i)])
        glColorMaskIndexedEXT(static_cast<GLuint>(i), GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  }
  CallHost(m.EnableCallback);
  // These values stay current until Disable resets them.
  ShaderEnvironment& env = ShaderEnv();
  env.bumpscale = m.bumpscale;
  env.specular = m.specular;
  env.gloss = m.gloss;
}

void TMaterial::Disable() {
  Ref<TMaterialReference> ref(&Live());
  TMaterialReference& m = *ref;
  if (m.overlay) glDisable(GL_POLYGON_OFFSET_FILL);
  if (!m.depthmask) glDepthMask(GL_TRUE);
  if (!m.cullface) glEnable(GL_CULL_FACE);
  if (!m.depthtest) glEnable(GL_DEPTH_TEST);
  // One call switches all colour writes back on, which also undoes the per-buffer masks that
  // Enable set.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (m.stipple) glDisable(GL_POLYGON_STIPPLE);
  if (m.blendmode) glDisable(GL_BLEND);

  // Each unit's texture gets its own wrap modes back: the texture Enable
  // bound there (its clamping may have been forced), bound for the change
  // when the unit holds another one by now, which is then bound again.
  const int units = std::min(MaxTextureUnits(), TMaterialReference::maxTextures);
  for (int i = 0; i < units; ++i) {
    TTexture* texture = SlotTexture(m, static_cast<std::size_t>(i));
    if (!texture) continue;
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
    const auto target = static_cast<GLenum>(texture->Target());
    GLint bound = 0;
    glGetIntegerv(BindingQuery(target), &bound);
    // _index is the texture's GL name; rebinding happens only when another texture took the unit
    // since Enable.
    const auto own = static_cast<GLuint>(texture->reference->_index);
    if (static_cast<GLuint>(bound) != own) glBindTexture(target, own);
    for (int axis = 0; axis < 3; ++axis)
      glTexParameteri(target, kWraps[axis], OwnClamp(*texture, axis) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    if (static_cast<GLuint>(bound) != own) glBindTexture(target, static_cast<GLuint>(bound));
  }
  glActiveTexture(GL_TEXTURE0);
  // The colour returns to opaque white, not to the value in place before Enable.
  glColor4f(1, 1, 1, 1);
  CallHost(m.DisableCallback);
  ShaderEnv().ResetMaterialValues();
}

int DepthSortOf(const Object* material) {
  // zsort must be exactly 1; overlay then picks the overlay sort.
  if (!material || !material->IsA(TMaterial::StaticClass())) return kNoDepthSort;
  const auto& ref = static_cast<const TMaterial*>(material)->reference;
  if (!ref || ref->zsort != 1) return kNoDepthSort;
  return ref->overlay ? kDepthSortOverlay : kDepthSort;
}

}  // namespace engine
