// Shared pieces of the geometry tests: a small GL window for the texture
// tests, files in a folder of the test process's own, pixel maps made from a
// function, and the log lines written so far.
#pragma once

#include "support/test_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/texture/pixmap.h"

namespace geometry_test {

// A file path below this process's fixture folder (made on first use).
std::string FixturePath(const std::string& name);
std::string WriteFixture(const std::string& name, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::string& path);

// A pixel map whose pixel (x, y) is argb(x, y).
engine::Ref<engine::TPixmap> MakePixmap(int width, int height, int format,
                                        const std::function<std::uint32_t(int, int)>& argb);

// Little-endian integers of a byte buffer.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at);
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at);

using test_support::LogCount;

// Every test gets its own log file and starts and ends with nothing pending.
class GeometryTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Tests that need a current GL context: one small window for the process.
class GLTest : public GeometryTest {
 protected:
  void SetUp() override;
};

}  // namespace geometry_test
