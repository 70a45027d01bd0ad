/*
 * An index array that draws with glDrawElements, either from a GL element buffer or straight from
 * its own bytes. Lock uploads the current bytes into a new buffer and Unlock releases it. Enable
 * and Disable bind and unbind that buffer around drawing, and Count derives the index count from
 * the byte size and the index type.
 */
#include "engine/surface/element_array.h"

#include <GL/glew.h>

#include "engine/surface/gl_buffer_support.h"

namespace engine {

const ClassInfo& TElementArray::StaticClass() {
  return DescribeClass<TElementArray, Object>("TElementArray", [](auto&) {});
}

// Any GL buffer still held is released when the array goes.
TElementArray::~TElementArray() { TElementArray::Unlock(); }

Ref<TElementArray> TElementArray::Create(int mode, int type) {
  auto a = New<TElementArray>();
  a->mode = mode;
  a->type_ = type;
  return a;
}

int TElementArray::IndexSize(int type) noexcept {
  switch (type) {
    case kUnsignedByte: return 1;
    case kUnsignedShort: return 2;
    case kUnsignedInt: return 4;
    default: return 0;
  }
}

int TElementArray::Lock() {
  // A second Lock first releases the earlier buffer. Without buffer support, buffer stays 0 and
  // Draw reads the bytes from memory.
  Unlock();
  if (!gl_buffers::Available()) return 0;
  GLuint name = 0;
  glGenBuffersARB(1, &name);
  buffer = static_cast<int>(name);
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, name);
  glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(data.Size()), data.Data(),
                  GL_STATIC_DRAW_ARB);
  glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  // The uploaded size is kept for the release of the buffer.
  buffersize = static_cast<int>(data.Size());
  return 0;
}

int TElementArray::Unlock() {
  gl_buffers::Release(buffer, buffersize);
  return 0;
}

int TElementArray::Enable() {
  if (buffer) glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, static_cast<GLuint>(buffer));
  return 0;
}

int TElementArray::Disable() {
  if (buffer) glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  return 0;
}

int TElementArray::Count() const {
  const int size = IndexSize(type_);
  // With 10 bytes of 2-byte indices this gives 5; an unknown type gives 0, so nothing is drawn.
  return size ? static_cast<int>(data.Size() / static_cast<std::size_t>(size)) : 0;
}

int TElementArray::Draw() {
  // With a buffer, the null pointer means offset 0 into the bound element buffer, so Enable must
  // come before Draw.
  const void* indices = buffer ? nullptr : static_cast<const void*>(data.Data());
  glDrawElements(static_cast<GLenum>(mode), Count(), static_cast<GLenum>(type_), indices);
  return 0;
}

}  // namespace engine
