/*
 * The out-of-line parts of ByteBlock: growth, filling, freeing, and the error raised for an access
 * outside the block.
 */
#include "engine/surface/byte_block.h"

#include <algorithm>
#include <string>

#include "engine/core/error.h"

namespace engine {

void ByteBlock::Resize(std::size_t size) {
  if (size > bytes_.capacity()) {
    // With capacity 100, a resize to 120 reserves 150, while a resize to 400 reserves 400.
    const std::size_t grown = bytes_.capacity() + bytes_.capacity() / 2;
    bytes_.reserve(std::max(grown, size));
  }
  bytes_.resize(size);
}

void ByteBlock::FillBytes(std::uint8_t value) noexcept { std::fill(bytes_.begin(), bytes_.end(), value); }

// Swapping with an empty vector frees the memory, which clear would keep.
void ByteBlock::Release() noexcept { std::vector<std::uint8_t>().swap(bytes_); }

void ByteBlock::OutOfRange(std::size_t at, std::size_t n) const {
  RuntimeError("Array access out of range: " + std::to_string(n) + " bytes at offset " + std::to_string(at) +
               " of a block of " + std::to_string(bytes_.size()) + " bytes");
}

}  // namespace engine
