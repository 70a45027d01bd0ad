// Zero-filled arrays from calloc: a large block comes as fresh zero pages,
// with no loop over it on our side.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace engine {

struct FreeDeleter {
  void operator()(void* p) const noexcept { std::free(p); }
};

template <class T>
using ZeroedArray = std::unique_ptr<T[], FreeDeleter>;

// `count` zeroed elements; null when the memory cannot be had.
template <class T>
ZeroedArray<T> AllocateZeroed(std::size_t count) {
  static_assert(std::is_trivial_v<T>, "zero bytes must be a valid value");
  return ZeroedArray<T>(static_cast<T*>(std::calloc(count, sizeof(T))));
}

}  // namespace engine
