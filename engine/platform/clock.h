// The platform's millisecond clock: monotonic, counted from library load.
#pragma once

#include <cstdint>

namespace engine::platform {

// Milliseconds since the library was loaded.
std::int64_t MilliSecs() noexcept;

}  // namespace engine::platform
