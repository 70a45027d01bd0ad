/*
 * Checks whether a GL context is open with the buffer functions bound, and frees a buffer name,
 * calling GL only when that check passes.
 */
#include "engine/surface/gl_buffer_support.h"

#include <GL/glew.h>

#include "engine/platform/graphics.h"

namespace engine::gl_buffers {

bool Available() noexcept {
  return platform::GraphicsOpen() && glGenBuffersARB && glBindBufferARB && glBufferDataARB && glDeleteBuffersARB;
}

void Release(int& buffer, int& buffersize) noexcept {
  if (buffer != 0) {
    if (Available()) {
      const GLuint name = static_cast<GLuint>(buffer);
      glDeleteBuffersARB(1, &name);
    }
    buffersize = 0;
  }
  // Runs even for a zero name, so the name always ends at 0.
  buffer = 0;
}

}  // namespace engine::gl_buffers
