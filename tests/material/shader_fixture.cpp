/*
 * Provides the shared test helpers: fixed GLSL sources, a per-process fixture folder that every
 * written file is registered under, and the ShaderTest setup and teardown that give each test its
 * own log, a live context and default engine flags.
 */
#include "shader_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/abstract_path.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/material/shader_environment.h"
#include "engine/platform/graphics.h"

namespace fs = std::filesystem;

namespace shader_test {

// The scale uniform gives the tests a name to set that the compiler keeps.
const char* const kVertexSource =
    "uniform float scale;\n"
    "void main() { gl_Position = gl_ModelViewProjectionMatrix * (gl_Vertex * scale); }\n";
const char* const kFragmentSource =
    "uniform vec4 tint;\n"
    "void main() { gl_FragColor = tint; }\n";

std::string FixtureFolder() {
  // Named by process id, so test processes running in parallel never share files; created on each
  // call.
  const fs::path dir = fs::current_path() / ("fixtures-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir.string();
}

std::string WriteFile(const std::string& relative, const std::string& text) {
  const fs::path path = fs::path(FixtureFolder()) / relative;
  fs::create_directories(path.parent_path());
  // Truncates, so rewriting a path replaces the old text entirely.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  // Registered on every write so abstract lookups find files written at any point in a test.
  engine::paths::RegisterAbstractPath(FixtureFolder());
  return path.string();
}

void ShaderTest::SetUp() {
  engine::log::SetMode(1);
  test_support::UseOwnLog("shader");
  // The window and its context must exist before SetShader touches GL.
  test_support::EnsureWindow();
  engine::SetShader(nullptr);
}

void ShaderTest::TearDown() {
  engine::SetShader(nullptr);
  // Every start-up flag returns to its default, so a test that changes one cannot leak it into the
  // next.
  engine::shader_flags::SetInstancingSupported(0);
  engine::shader_flags::SetShaderModel4(0);
  engine::shader_flags::SetDrawBuffers2(0);
  engine::shader_flags::SetPassSize(1);
  // Objects freed during the test are collected while the test's own log is still in place.
  engine::Collector::Collect();
  test_support::RemoveOwnLog();
}

}  // namespace shader_test
