/*
 * Keeps the chosen log file name in a function-local static, so RemoveOwnLog, LogText and LogCount
 * all reach the file UseOwnLog named.
 */
#include "support/test_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/platform/graphics.h"

namespace test_support {
namespace {
std::string& FileName() {
  static std::string name;
  return name;
}
}  // namespace

void UseOwnLog(const std::string& prefix) {
  FileName() = prefix + "-" + std::to_string(getpid()) + ".log";
  engine::log::SetFileName(FileName());
  engine::log::ResetFile();
}

void RemoveOwnLog() {
  engine::log::ResetFile();
  // Before UseOwnLog the name is empty and no file is removed.
  if (!FileName().empty()) std::remove(FileName().c_str());
}

std::string LogText() {
  // Flushing first puts buffered lines into the file before it is read.
  engine::log::Flush();
  std::ifstream f(FileName(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

int LogCount(const std::string& text) {
  const std::string all = LogText();
  int n = 0;
  // Searching again from one past each hit counts overlaps: "aa" occurs twice in "aaa".
  for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
  return n;
}

void EnsureWindow() {
  if (!engine::platform::GraphicsOpen()) {
    // ASSERT_TRUE in a void function returns on failure, leaving the test failed.
    ASSERT_TRUE(engine::platform::OpenGraphics(64, 64, 0, 0, 10));
  }
}

}  // namespace test_support
