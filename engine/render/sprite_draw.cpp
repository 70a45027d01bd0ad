/*
 * Switches GL into the state a sprite draw needs and restores the changed parts afterwards; it
 * also loads sprite shader programs once per slot. SpriteDrawState reads the alpha test, culling
 * and depth mask in its constructor and puts those three back in its destructor. SpriteProgram
 * keeps each loaded program in the caller's slot.
 */
#include "engine/render/sprite_draw.h"

#include <GL/glew.h>

#include "engine/core/log.h"
#include "engine/material/shader.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_reference.h"
#include "engine/render/emitter.h"
#include "engine/texture/texture.h"

namespace engine::render {

// The depth mask is read as a GLboolean and stored in an unsigned char member, so the two types
// must match in size.
static_assert(sizeof(GLboolean) == sizeof(unsigned char));

SpriteDrawState::SpriteDrawState(bool additive) {
  alphaTest_ = glIsEnabled(GL_ALPHA_TEST);
  cull_ = glIsEnabled(GL_CULL_FACE);
  GLboolean mask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  depthMask_ = mask;
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  DefaultSpriteTexture().Bind(0);
}

SpriteDrawState::~SpriteDrawState() {
  glColor4f(1, 1, 1, 1);
  glDisable(GL_BLEND);
  glDepthMask(depthMask_);
  if (alphaTest_) glEnable(GL_ALPHA_TEST);
  if (cull_) glEnable(GL_CULL_FACE);
  SetShader(nullptr);
}

// A ShaderError leaves the slot empty. While the slot is empty, each call tries the load again and
// logs `failure` again.
TShader& SpriteProgram(Ref<TShader>& slot, const char* vertex, const char* fragment, const char* failure) {
  if (!slot) {
    try {
      slot = LoadShader(vertex, fragment, "", 120);
    } catch (const ShaderError&) {
      slot.reset();  // logged by the loader; reported below
    }
    if (!slot) log::Error(failure);
  }
  return *slot;
}

}  // namespace engine::render
