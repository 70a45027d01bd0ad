// PixelStoreScope: sets every pixel-store parameter of both directions
// explicitly for one upload or read-back, with no pixel buffer bound, and
// puts the caller's state back afterwards. Other code leaves row lengths and
// alignments changed; no texture transfer may depend on what it left.
#pragma once

namespace engine {

class PixelStoreScope {
 public:
  // Row length 0, no skips, alignment 1, no byte swapping, both directions.
  PixelStoreScope();
  ~PixelStoreScope();
  PixelStoreScope(const PixelStoreScope&) = delete;
  PixelStoreScope& operator=(const PixelStoreScope&) = delete;

  void Unpack(int rowLength, int alignment);
  void Pack(int rowLength, int alignment);

 private:
  int unpackBuffer_ = 0;
  int packBuffer_ = 0;
};

// The row length and alignment under which GL steps `pitch` bytes from row to
// row of `width` pixels of `bytesPerPixel` bytes; false when no setting does.
bool RowLayoutFor(int width, int bytesPerPixel, int pitch, int& rowLength, int& alignment);

}  // namespace engine
