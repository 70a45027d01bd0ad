/*
 * Reports whether graphics are open and all four ARB buffer-object functions are loaded.
 */
#include "engine/geometry/gl_buffer_support.h"

#include <GL/glew.h>

#include "engine/platform/graphics.h"

namespace engine::gl_buffers {

bool Available() noexcept {
  return platform::GraphicsOpen() && glGenBuffersARB && glBindBufferARB && glBufferDataARB && glDeleteBuffersARB;
}

}  // namespace engine::gl_buffers
