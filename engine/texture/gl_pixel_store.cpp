/*
 * Gives one GL pixel transfer a known pixel-store state: the scope's constructor saves the client
 * pixel-store state, sets every skip, swap, image and compressed-block parameter to zero, row
 * length to 0 and alignment to 1 in both directions, and unbinds any pixel pack or unpack buffer,
 * remembering its name. Unpack and Pack then set row length and alignment for the transfer, and
 * the destructor rebinds the remembered buffers before popping the saved state. RowLayoutFor works
 * out the row length and alignment that match a given row pitch.
 */
#include "engine/texture/gl_pixel_store.h"

#include <GL/glew.h>

#include <initializer_list>

namespace engine {
namespace {

void SetDirection(bool pack, int rowLength, int alignment) {
  if (pack) {
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  } else {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  }
}

}  // namespace

PixelStoreScope::PixelStoreScope() {
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  for (GLenum p : {GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST,
                   GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST,
                   GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_IMAGES, GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES})
    glPixelStorei(p, 0);
  // The compressed-block parameters exist only with this extension, so they are zeroed only when
  // GLEW reports it.
  if (GLEW_ARB_compressed_texture_pixel_storage) {
    for (GLenum p : {GL_UNPACK_COMPRESSED_BLOCK_WIDTH, GL_UNPACK_COMPRESSED_BLOCK_HEIGHT,
                     GL_UNPACK_COMPRESSED_BLOCK_DEPTH, GL_UNPACK_COMPRESSED_BLOCK_SIZE,
                     GL_PACK_COMPRESSED_BLOCK_WIDTH, GL_PACK_COMPRESSED_BLOCK_HEIGHT,
                     GL_PACK_COMPRESSED_BLOCK_DEPTH, GL_PACK_COMPRESSED_BLOCK_SIZE})
      glPixelStorei(p, 0);
  }
  SetDirection(true, 0, 1);
  SetDirection(false, 0, 1);
  // Pointers are client memory, never offsets into a bound pixel buffer.
  if (glBindBuffer) {
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer_);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer_);
    // A bound buffer would make transfer pointers offsets into it, so it is unbound and its name
    // kept for the destructor.
    if (unpackBuffer_) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    if (packBuffer_) glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  }
}

PixelStoreScope::~PixelStoreScope() {
  if (glBindBuffer) {
    if (unpackBuffer_) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
    if (packBuffer_) glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer_));
  }
  // Popping comes last, matching the push in the constructor.
  glPopClientAttrib();
}

void PixelStoreScope::Unpack(int rowLength, int alignment) { SetDirection(false, rowLength, alignment); }
void PixelStoreScope::Pack(int rowLength, int alignment) { SetDirection(true, rowLength, alignment); }

bool RowLayoutFor(int width, int bytesPerPixel, int pitch, int& rowLength, int& alignment) {
  if (width <= 0 || bytesPerPixel <= 0) {
    rowLength = 0;
    alignment = 1;
    return true;
  }
  const long long tight = static_cast<long long>(width) * bytesPerPixel;
  // A tightly packed pitch needs row length 0 and alignment 1.
  if (pitch == tight) {
    rowLength = 0;
    alignment = 1;
    return true;
  }
  // A padded pitch that is a whole number of pixels is expressed as a longer row: width 3, 3 bytes
  // a pixel, pitch 12 gives row length 4.
  if (pitch > tight && pitch % bytesPerPixel == 0) {
    rowLength = pitch / bytesPerPixel;
    alignment = 1;
    return true;
  }
  // Otherwise the padding must be what an alignment of 2, 4 or 8 produces: width 3, 3 bytes a
  // pixel, pitch 10 rounds 9 up to 10 under alignment 2.
  for (int a : {2, 4, 8}) {
    if ((tight + a - 1) / a * a == pitch) {
      rowLength = 0;
      alignment = a;
      return true;
    }
  }
  return false;
}

}  // namespace engine
