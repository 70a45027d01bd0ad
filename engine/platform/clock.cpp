#include "engine/platform/clock.h"

#include <chrono>

namespace engine::platform {
namespace {
const auto gLoadTime = std::chrono::steady_clock::now();
}

std::int64_t MilliSecs() noexcept {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - gLoadTime).count();
}

}  // namespace engine::platform
