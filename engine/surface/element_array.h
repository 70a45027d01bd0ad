// TElementArray: the triangle indices of a surface in a byte block, 8, 16 or
// 32 bits each, optionally uploaded into a GL element buffer (locked). Index
// arrays are always uploaded as static data.
#pragma once

#include "engine/core/class_registry.h"
#include "engine/surface/byte_block.h"

namespace engine {

class TElementArray : public Object {
  ENGINE_CLASS(TElementArray)
 public:
  static constexpr int kTriangles = 4;
  static constexpr int kUnsignedByte = 0x1401;
  static constexpr int kUnsignedShort = 0x1403;
  static constexpr int kUnsignedInt = 0x1405;

  int buffer = 0;  // GL buffer name while locked
  ByteBlock data;
  int mode = kTriangles;
  int type_ = kUnsignedShort;
  int buffersize = 0;  // bytes uploaded by the last Lock, 0 while unlocked

  TElementArray() = default;
  ~TElementArray() override;

  static Ref<TElementArray> Create(int mode, int type);

  // Bytes per index for a type: 1, 2 or 4, and 0 for any other type.
  static int IndexSize(int type) noexcept;

  virtual int Lock();
  virtual int Unlock();
  // Binds the element buffer while locked; nothing otherwise.
  virtual int Enable();
  virtual int Disable();
  // The number of indices (0 for an unknown type).
  virtual int Count() const;
  // glDrawElements of every index; the caller has enabled the array.
  virtual int Draw();

  bool Locked() const noexcept { return buffer != 0; }
};

}  // namespace engine
