/*
 * Gives the geometry tests their shared helpers. Fixture files live in one folder that FixturePath
 * creates on demand. Pixel maps are filled pixel by pixel from a caller's function, and
 * little-endian fields are read from byte buffers through bounds-checked at(). GeometryTest sets
 * log mode 1, sends the log to a file of its own and runs the collector before each test, then
 * resets the texture quality and collects again afterwards. GLTest adds the process's one window
 * on top of that setup.
 */
#include "geometry_fixture.h"
#include "support/test_files.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/platform/graphics.h"
#include "engine/texture/texture_commands.h"

namespace fs = std::filesystem;

namespace geometry_test {
namespace {

fs::path FixtureFolder() { return test_support::FixtureFolder("fixtures"); }

}  // namespace

std::string FixturePath(const std::string& name) {
  const fs::path dir = FixtureFolder();
  // create_directories does nothing when the folder already exists, so every call may make it.
  fs::create_directories(dir);
  return (dir / name).string();
}

std::string WriteFixture(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = FixturePath(name);
  // trunc keeps a shorter file written under a reused name from keeping the tail of an older one.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A missing file gives an empty vector, because the stream iterator then starts at end of
  // stream.
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

engine::Ref<engine::TPixmap> MakePixmap(int width, int height, int format,
                                        const std::function<std::uint32_t(int, int)>& argb) {
  auto p = engine::TPixmap::Create(width, height, format);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p->SetARGB(x, y, argb(x, y));
  return p;
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // at() throws std::out_of_range when fewer than four bytes follow, so a short file fails the
  // test instead of reading past the buffer; bytes 80 00 00 00 give 128.
  return std::uint32_t(b.at(at)) | std::uint32_t(b.at(at + 1)) << 8 | std::uint32_t(b.at(at + 2)) << 16 |
         std::uint32_t(b.at(at + 3)) << 24;
}

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

void GeometryTest::SetUp() {
  engine::log::SetMode(1);
  test_support::UseOwnLog("geometry");
  engine::Collector::Collect();
}

void GeometryTest::TearDown() {
  // Quality goes back to 1 after every test, so a test that lowers it cannot change the levels
  // that later tests load.
  engine::SetTextureQuality(1);
  engine::Collector::Collect();
  test_support::RemoveOwnLog();
}

void GLTest::SetUp() {
  // The base setup runs first, so the log is already redirected when the window is made.
  GeometryTest::SetUp();
  test_support::EnsureWindow();
}

}  // namespace geometry_test
