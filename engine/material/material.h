// TMaterial: what callers hold of a material. Every handle refers to a
// shared TMaterialReference; Enable and Disable put its state into GL around
// the drawing of its surfaces.
#pragma once

#include <string>

#include "engine/core/class_registry.h"
#include "engine/material/material_reference.h"

namespace engine {

// Host callback ids of SetMaterialCallback.
enum MaterialCallbackId : int {
  kMaterialCallbackEnable = 1,
  kMaterialCallbackDraw = 2,
  kMaterialCallbackDisable = 3,
};

//@lua include engine/material/shader.h
//@lua include engine/texture/texture.h
//@lua class ready=self->reference
class TMaterial : public Object {
  ENGINE_CLASS(TMaterial)
 public:
  // Releases the handle: the reference's count goes down, and a count of 0
  // or less frees the reference.
  ~TMaterial() override;

  Ref<TMaterialReference> reference;

  // Stores a value under a key as given (not lower-cased); an empty value
  // reads as missing.
  //@lua int SetKey(string key, string value)
  virtual int SetKey(const std::string& key, const std::string& value);
  // The value under a key, or `fallback` when it is missing or empty.
  //@lua string GetKey(string key, string fallback)
  virtual std::string GetKey(const std::string& key, const std::string& fallback);
  // which 0: the normal program; any other value: the shadow program.
  //@lua int SetShader(TShader* shader, int which)
  virtual int SetShader(TShader* shader, int which);
  //@lua TShader GetShader(int which)
  virtual TShader* GetShader(int which);
  // Red, green, blue, alpha.
  virtual int SetColor(const float* rgba);
  // Sets a slot's texture (null empties it) and clears its tag.
  //@lua int SetTexture(TTexture* texture, int slot)
  virtual int SetTexture(TTexture* texture, int slot);
  // The slot's own texture (not the one its tag names).
  //@lua TTexture GetTexture(int slot)
  virtual TTexture* GetTexture(int slot);
  // Puts the material's textures, render states and colour into GL, calls
  // the enable callback and makes the shading values current.
  virtual void Enable();
  // Puts the fixed defaults back (not the state found before Enable), calls
  // the disable callback and resets the shading values.
  virtual void Disable();
  //@lua string GetName()
  //@lua global string MaterialName(TMaterial& material) = material.GetName()
  //@lua global TTexture GetMaterialTexture(TMaterial& material, int slot) = material.GetTexture(slot)
  //@lua global int SetMaterialKey(TMaterial& material, string key, string value) = material.SetKey(key, value)
  //@lua global string GetMaterialKey(TMaterial& material, string key) = material.GetKey(key, "")
  //@lua global int SetMaterialShader(TMaterial& material, TShader* shader, int which)
  //@+ = material.SetShader(shader, which)
  //@lua global TShader GetMaterialShader(TMaterial& material, int which) = material.GetShader(which)
  virtual std::string GetName();

  // The renderer's call for each instance it draws without instancing: the
  // draw callback, with the entity drawn.
  void CallDrawCallback(Object* entity);

  // Sets a host callback by id (1 enable, 2 draw, 3 disable); other ids are
  // ignored.
  void SetCallback(void* callback, int id);

  // RuntimeError unless 0 <= slot < 32.
  static void CheckSlot(int slot);

 private:
  TMaterialReference& Live();
  void CallHost(void* callback);
};

// How an entity painted with a material is depth-sorted: not at all, sorted,
// or sorted as an overlay (filed just in front of its distance). Null, a
// released handle or an object that is not a material does not sort.
enum DepthSortMode { kNoDepthSort = 0, kDepthSort = 1, kDepthSortOverlay = 2 };
int DepthSortOf(const Object* material);

}  // namespace engine
