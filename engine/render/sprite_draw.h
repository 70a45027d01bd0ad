// What particles and coronas share to draw their camera-facing sprites: the
// GL state of a sprite draw and the loading of the engine's sprite programs.
#pragma once

#include "engine/core/object.h"

namespace engine {
class TShader;
}  // namespace engine

namespace engine::render {

// The state a sprite draw changes and gives back: no alpha test (faded
// sprites would fail the one the camera's view turns on), no depth writes,
// no face culling (sprites are flat and seen from either side), blending on
// and the default sprite texture on unit 0. The depth test stays as the
// camera's view set it, so nearer geometry hides a sprite. An `additive`
// sprite adds to what lies below, the others blend by their alpha. At the
// end the colour is white again, blending off and no program current.
class SpriteDrawState {
 public:
  explicit SpriteDrawState(bool additive);
  ~SpriteDrawState();
  SpriteDrawState(const SpriteDrawState&) = delete;
  SpriteDrawState& operator=(const SpriteDrawState&) = delete;

 private:
  unsigned char alphaTest_ = 0, cull_ = 0, depthMask_ = 1;
};

// The program in `slot`, loaded from the two files at first use. A program
// that cannot be loaded is an engine error with the message `failure`.
TShader& SpriteProgram(Ref<TShader>& slot, const char* vertex, const char* fragment, const char* failure);

}  // namespace engine::render
