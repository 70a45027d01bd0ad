// ByteBlock: the growable block of bytes behind a vertex or index array.
// Growing keeps the old contents and allocates the larger of 1.5 times the
// capacity and the new size; shrinking only lowers the size. Values are read
// and written at byte offsets; an access outside the block raises an engine
// error instead of touching memory that is not the block's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

class ByteBlock {
 public:
  std::size_t Size() const noexcept { return bytes_.size(); }
  std::size_t Capacity() const noexcept { return bytes_.capacity(); }
  std::uint8_t* Data() noexcept { return bytes_.data(); }
  const std::uint8_t* Data() const noexcept { return bytes_.data(); }

  // New bytes read as 0 until written.
  void Resize(std::size_t size);
  // Every byte becomes `value`.
  void FillBytes(std::uint8_t value) noexcept;
  // Drops the bytes and the memory.
  void Release() noexcept;

  std::uint8_t PeekByte(std::size_t at) const { return *Check(at, 1); }
  void PokeByte(std::size_t at, std::uint8_t v) { *Check(at, 1) = v; }
  std::uint16_t PeekShort(std::size_t at) const { return Peek<std::uint16_t>(at); }
  void PokeShort(std::size_t at, std::uint16_t v) { Poke(at, v); }
  std::int32_t PeekInt(std::size_t at) const { return Peek<std::int32_t>(at); }
  void PokeInt(std::size_t at, std::int32_t v) { Poke(at, v); }
  float PeekFloat(std::size_t at) const { return Peek<float>(at); }
  void PokeFloat(std::size_t at, float v) { Poke(at, v); }

 private:
  template <class T>
  T Peek(std::size_t at) const {
    T v;
    std::memcpy(&v, Check(at, sizeof(T)), sizeof(T));
    return v;
  }
  template <class T>
  void Poke(std::size_t at, T v) {
    std::memcpy(Check(at, sizeof(T)), &v, sizeof(T));
  }
  const std::uint8_t* Check(std::size_t at, std::size_t n) const {
    if (at > bytes_.size() || n > bytes_.size() - at) OutOfRange(at, n);
    return bytes_.data() + at;
  }
  std::uint8_t* Check(std::size_t at, std::size_t n) {
    return const_cast<std::uint8_t*>(static_cast<const ByteBlock*>(this)->Check(at, n));
  }
  [[noreturn]] void OutOfRange(std::size_t at, std::size_t n) const;

  std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
