// Shared pieces of the shader and material tests: a small GL window, source
// and material files in a folder of the test process's own (registered as an
// abstract path), and the log lines written during a test.
#pragma once

#include "support/test_log.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/material/shader_commands.h"

namespace shader_test {

// A file below this process's fixture folder, written (folders made) and
// its absolute path returned. The folder is registered as an abstract path
// after each write, so "abstract::" + its bare name finds it.
std::string WriteFile(const std::string& relative, const std::string& text);
std::string FixtureFolder();

using test_support::LogCount;
using test_support::LogText;

// Simple sources that compile under GLSL 1.20.
extern const char* const kVertexSource;
extern const char* const kFragmentSource;

// Every test gets its own log file, a window with a current context, no
// program in use and the start-up flags at their defaults.
class ShaderTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace shader_test
