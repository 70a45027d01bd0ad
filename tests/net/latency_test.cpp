// The latency of a ping's answer: the time the peer echoes back is its to
// choose, so the difference to now wraps as 32-bit clock readings do.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "engine/net/terminal.h"
#include "engine/platform/clock.h"

namespace {

TEST(Latency, ComesFromTheEchoedTimeAndWrapsForAnyValue) {
  const auto now = static_cast<std::int32_t>(engine::platform::MilliSecs());
  EXPECT_GE(engine::net::MillisecondsSince(now - 5), 5);
  EXPECT_LT(engine::net::MillisecondsSince(now - 5), 5 + 60000);
  for (std::int32_t sent : {INT_MIN, INT_MIN + 1, INT_MAX, -1, 0}) {
    const auto before = static_cast<std::uint32_t>(engine::platform::MilliSecs());
    const auto latency = static_cast<std::uint32_t>(engine::net::MillisecondsSince(sent));
    const auto after = static_cast<std::uint32_t>(engine::platform::MilliSecs());
    // Between the wrapped differences before and after the call.
    EXPECT_LE(latency - (before - static_cast<std::uint32_t>(sent)), after - before) << sent;
  }
}

}  // namespace
