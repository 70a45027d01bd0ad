/*
 * Wraps the GL vertex-attribute calls for one attribute location, casting the stored index to
 * GLuint for each call.
 */
#include "engine/material/attribute.h"

#include <GL/glew.h>

namespace engine {

const ClassInfo& TAttribute::StaticClass() {
  return DescribeClass<TAttribute, Object>("TAttribute");
}

void TAttribute::Enable() { glEnableVertexAttribArray(static_cast<GLuint>(index)); }
void TAttribute::Disable() { glDisableVertexAttribArray(static_cast<GLuint>(index)); }

void TAttribute::SetData(int size, int type, const void* pointer, int normalized) {
  // Any nonzero low byte means normalized, so 256 reads as false while 1 or 257 read as true.
  const GLboolean norm = (normalized & 0xFF) != 0 ? GL_TRUE : GL_FALSE;
  glVertexAttribPointer(static_cast<GLuint>(index), size, static_cast<GLenum>(type), norm, 0, pointer);
}

}  // namespace engine
