// SavePixmapPNG and SavePixmapJPEG through libpng and libjpeg. Both libraries
// report errors with longjmp, so each runs in a frame of its own that holds
// no C++ object with a destructor; the encoded bytes go to memory first and
// are written to the stream in one piece.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include <jpeglib.h>

#include "engine/texture/image_writers.h"
#include "engine/texture/jpeg_errors.h"
#include "engine/texture/pixmap.h"

namespace engine {
namespace {

// libpng output callback: appends each encoded chunk to the vector given to png_set_write_fn.
void PngWrite(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    out->insert(out->end(), data, data + n);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  // png_error longjmps, so it is called only after the catch handler has ended; jumping out of the
  // handler would skip the exception's cleanup.
  if (!grown) png_error(png, "out of memory");
}

void PngFlush(png_structp) {}

// Passed as the warning handler so that libpng warnings print nothing.
void PngWarning(png_structp, png_const_charp) {}

bool EncodePng(png_bytep* rows, int width, int height, int colorType, int level, std::vector<std::uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Every libpng error after this point, including png_error from PngWrite, comes back here with a
  // non-zero value; both structs are then released.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // Bytes are appended to *out and never cleared, so after a failure it may hold a partial stream
  // that the caller discards.
  png_set_write_fn(png, out, PngWrite, PngFlush);
  png_set_compression_level(png, level);
  // Always 8 bits per channel; each row must hold width times the channel count of colorType.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// On success *buffer holds *size bytes that the caller frees with free().
bool EncodeJpeg(JSAMPROW* rows, int width, int height, int components, int quality, unsigned char** buffer,
                unsigned long* size) {
  jpeg_compress_struct cinfo;
  JpegErrors error;
  cinfo.err = error.Manager();
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // jpeg_mem_dest allocates and grows *buffer itself, so it may already be allocated when an error
  // jumps back; the caller frees it either way.
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // TRUE forces baseline-compatible quantisation tables.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) jpeg_write_scanlines(&cinfo, &rows[cinfo.next_scanline], 1);
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// The pointers stay valid only while p is alive.
template <class Row>
std::vector<Row> RowPointers(TPixmap& p) {
  std::vector<Row> rows(static_cast<std::size_t>(p.height));
  for (int y = 0; y < p.height; ++y) rows[static_cast<std::size_t>(y)] = p.Row(y);
  return rows;
}

}  // namespace

// I8 stays grey, RGB888 and BGR888 become RGB888, and every other format is converted to RGBA8888;
// compression is passed as the zlib level.
int SavePixmapPNG(const TPixmap& pixmap, std::string_view path, int compression) {
  int format = kPixelRGBA8888, colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  if (pixmap.format == kPixelI8) {
    format = kPixelI8, colorType = PNG_COLOR_TYPE_GRAY;
  } else if (pixmap.format == kPixelRGB888 || pixmap.format == kPixelBGR888) {
    format = kPixelRGB888, colorType = PNG_COLOR_TYPE_RGB;
  }
  Ref<TPixmap> image = pixmap.Convert(format, 1);
  auto rows = RowPointers<png_bytep>(*image);
  std::vector<std::uint8_t> bytes;
  if (!EncodePng(rows.data(), image->width, image->height, colorType, compression, &bytes)) return 0;
  return WriteImageFile(path, bytes.data(), bytes.size());
}

// Only I8 stays grey; every other format, alpha included, is converted to three-channel RGB888.
int SavePixmapJPEG(const TPixmap& pixmap, std::string_view path, int quality) {
  const bool grey = pixmap.format == kPixelI8;
  Ref<TPixmap> image = pixmap.Convert(grey ? kPixelI8 : kPixelRGB888, 1);
  auto rows = RowPointers<JSAMPROW>(*image);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool done = EncodeJpeg(rows.data(), image->width, image->height, grey ? 1 : 3, quality, &buffer, &size);
  int result = 0;
  if (done) result = WriteImageFile(path, buffer, size);
  // Freed whether or not encoding succeeded, because the library may have allocated the buffer
  // before failing.
  std::free(buffer);
  return result;
}

}  // namespace engine
