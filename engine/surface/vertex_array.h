// TVertexArray: one vertex attribute of a surface (positions, normals, one
// texture-coordinate set, colours, tangents, binormals, bone indices or bone
// weights), tightly packed in a byte block. Locking uploads the whole block
// into a GL buffer object; drawing then reads the buffer instead of memory.
// Writers release the buffer before they change the block, so a locked
// array always matches its memory.
#pragma once

#include "engine/core/class_registry.h"
#include "engine/surface/byte_block.h"

namespace engine {

class TVertexArray : public Object {
  ENGINE_CLASS(TVertexArray)
 public:
  // GL client arrays and component types used by the engine's arrays.
  static constexpr int kVertexArray = 0x8074;
  static constexpr int kNormalArray = 0x8075;
  static constexpr int kColorArray = 0x8076;
  static constexpr int kTexCoordArray = 0x8078;
  static constexpr int kBoneIndexAttribute = -1;  // the current shader's "boneindices"
  static constexpr int kFloat = 0x1406;
  static constexpr int kUnsignedByte = 0x1401;

  int target = 0;
  ByteBlock data;
  int buffer = 0;       // GL buffer name while locked
  int type_ = kFloat;
  int stride = 0;       // 0: packed
  int coordinates = 3;  // components per entry
  int textureunit = 0;  // unit of a texture-coordinate array
  int dynamic = 0;      // 1: uploaded for frequent updates
  int buffersize = 0;   // bytes uploaded by the last Lock, 0 while unlocked

  TVertexArray() = default;
  ~TVertexArray() override;

  static Ref<TVertexArray> Create(int target, int type, int coordinates, int textureunit, int dynamic);

  // Uploads the whole block into a new buffer (deleting an earlier one).
  // Without a GL context the array stays in memory.
  virtual int Lock();
  virtual int Unlock();
  // Every byte 0, or every byte 255.
  virtual int Empty();
  virtual int Fill();
  // Hands the array to GL as its client array (on its texture unit for a
  // texture-coordinate array) or as the bone-index attribute of the current
  // shader; the bone indices are skipped when the shader has no such
  // attribute. Disable undoes it.
  virtual int Enable();
  virtual int Disable();

  bool Locked() const noexcept { return buffer != 0; }

  // How the bone-index attribute is found: the location of "boneindices" in
  // the current program, or -1. The shader module may install its own.
  using AttributeLookup = int (*)();
  static void SetBoneIndexAttributeLookup(AttributeLookup lookup);
  static int BoneIndexAttribute();
};

}  // namespace engine
