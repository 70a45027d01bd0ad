/*
 * Keeps one vertex attribute's bytes in memory or, after Lock, in a GL buffer object, and binds
 * them for drawing. Lock uploads the whole block after releasing any earlier buffer. Enable then
 * passes a null pointer, read by GL as offset 0 into the bound buffer, instead of the memory
 * address. The bone-index attribute's location comes from a replaceable lookup function kept in a
 * function-local static.
 */
#include "engine/surface/vertex_array.h"

#include <GL/glew.h>

#include "engine/surface/gl_buffer_support.h"

namespace engine {

namespace {

// Returns -1 when the GL entry point is not loaded or no program is bound, so Enable and Disable
// skip the attribute.
int CurrentProgramBoneIndices() {
  if (!glGetAttribLocation) return -1;
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  if (program == 0) return -1;
  return glGetAttribLocation(static_cast<GLuint>(program), "boneindices");
}

TVertexArray::AttributeLookup& Lookup() {
  static TVertexArray::AttributeLookup lookup = &CurrentProgramBoneIndices;
  return lookup;
}

// While a buffer is bound, GL reads the pointer as a byte offset, so null means the start of the
// uploaded block.
const void* Pointer(const TVertexArray& a) {
  return a.buffer ? nullptr : static_cast<const void*>(a.data.Data());
}

}  // namespace

const ClassInfo& TVertexArray::StaticClass() {
  return DescribeClass<TVertexArray, Object>("TVertexArray", [](auto&) {});
}

void TVertexArray::SetBoneIndexAttributeLookup(AttributeLookup lookup) {
  // A null lookup restores the default, so Lookup() never holds null and BoneIndexAttribute can
  // call it unchecked.
  Lookup() = lookup ? lookup : &CurrentProgramBoneIndices;
}

int TVertexArray::BoneIndexAttribute() { return Lookup()(); }

// Releases any buffer the array still holds when it is destroyed.
TVertexArray::~TVertexArray() { TVertexArray::Unlock(); }

Ref<TVertexArray> TVertexArray::Create(int target, int type, int coordinates, int textureunit, int dynamic) {
  auto a = New<TVertexArray>();
  a->target = target;
  a->type_ = type;
  a->coordinates = coordinates;
  a->textureunit = textureunit;
  a->dynamic = dynamic;
  return a;
}

int TVertexArray::Lock() {
  // Releases the earlier buffer first, so a second Lock replaces it rather than keeping two.
  Unlock();
  if (!gl_buffers::Available()) return 0;
  GLuint name = 0;
  glGenBuffersARB(1, &name);
  buffer = static_cast<int>(name);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
  glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(data.Size()), data.Data(),
                  dynamic ? GL_DYNAMIC_DRAW_ARB : GL_STATIC_DRAW_ARB);
  // Unbinds the buffer, so later client-memory pointers are not read as offsets into it.
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  // Release receives this size together with the buffer name.
  buffersize = static_cast<int>(data.Size());
  return 0;
}

int TVertexArray::Unlock() {
  gl_buffers::Release(buffer, buffersize);
  return 0;
}

int TVertexArray::Empty() {
  data.FillBytes(0);
  return 0;
}

int TVertexArray::Fill() {
  data.FillBytes(255);
  return 0;
}

int TVertexArray::Enable() {
  int attribute = -1;
  if (target == kBoneIndexAttribute) {
    attribute = BoneIndexAttribute();
    if (attribute < 0) return 0;
  }
  if (buffer) glBindBufferARB(GL_ARRAY_BUFFER_ARB, static_cast<GLuint>(buffer));
  const void* pointer = Pointer(*this);
  // For example, textureunit 2 selects GL_TEXTURE0_ARB + 2; the client unit is set back to 0 at
  // the end.
  const bool otherUnit = target == kTexCoordArray && textureunit > 0;
  if (otherUnit) glClientActiveTextureARB(GL_TEXTURE0_ARB + textureunit);
  if (target == kBoneIndexAttribute)
    glEnableVertexAttribArray(static_cast<GLuint>(attribute));
  else
    glEnableClientState(static_cast<GLenum>(target));
  switch (target) {
    case kBoneIndexAttribute:
      // Bone indices are always four unnormalised unsigned bytes per vertex, tightly packed;
      // type_, coordinates and stride are ignored here.
      glVertexAttribPointer(static_cast<GLuint>(attribute), 4, GL_UNSIGNED_BYTE, GL_FALSE, 0, pointer);
      break;
    case kVertexArray:
      glVertexPointer(coordinates, static_cast<GLenum>(type_), stride, pointer);
      break;
    case kNormalArray:
      glNormalPointer(static_cast<GLenum>(type_), stride, pointer);
      break;
    case kColorArray:
      glColorPointer(coordinates, static_cast<GLenum>(type_), stride, pointer);
      break;
    case kTexCoordArray:
      glTexCoordPointer(coordinates, static_cast<GLenum>(type_), stride, pointer);
      break;
    default:
      break;
  }
  // GL records the buffer binding at the pointer call, so unbinding afterwards keeps the array
  // pointing into the buffer.
  if (buffer) glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  if (otherUnit) glClientActiveTextureARB(GL_TEXTURE0_ARB);
  return 0;
}

int TVertexArray::Disable() {
  if (target == kBoneIndexAttribute) {
    const int attribute = BoneIndexAttribute();
    if (attribute >= 0) glDisableVertexAttribArray(static_cast<GLuint>(attribute));
    return 0;
  }
  const bool otherUnit = target == kTexCoordArray && textureunit > 0;
  if (otherUnit) glClientActiveTextureARB(GL_TEXTURE0_ARB + textureunit);
  glDisableClientState(static_cast<GLenum>(target));
  if (otherUnit) glClientActiveTextureARB(GL_TEXTURE0_ARB);
  return 0;
}

}  // namespace engine
