/*
 * Captures chosen frames of the back buffer to PPM files. The folder and the sorted frame list
 * live in one shared CaptureState. They are set either by SetFrameCapture or, on the first
 * CaptureDueFrame that finds them unset, from two environment variables through ParseFrameList.
 * Each call checks its frame number against the list, reads the window's back buffer with GL read
 * and pack state saved and restored, turns it top row first, and hands it to WritePpm.
 */
#include "engine/platform/frame_capture.h"

#include <GL/glew.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/log.h"
#include "engine/platform/test_seams.h"

namespace engine::platform {
namespace {

struct CaptureState {
  // Set once the list has a source, so an explicit SetFrameCapture is never replaced by the
  // environment later.
  bool envChecked = false;
  std::string folder;
  std::vector<long> frames;  // sorted
};
CaptureState& CaptureS() {
  static auto* s = new CaptureState;
  return *s;
}

void LoadCaptureSeam() {
  const char* folder = std::getenv(kCaptureDirVariable);
  const char* list = std::getenv(kCaptureFramesVariable);
  // Both variables must be set and non-empty; otherwise nothing is loaded and capture stays off.
  if (!folder || !*folder || !list || !*list) return;
  std::vector<std::string> errors;
  auto frames = ParseFrameList(list, &errors);
  for (const auto& e : errors) log::Warning(std::string(kCaptureFramesVariable) + ": " + e);
  SetFrameCapture(folder, std::move(frames));
}

}  // namespace

void SetFrameCapture(std::string folder, std::vector<long> frames) {
  // Sorted here because CaptureDueFrame finds frames by binary search.
  std::sort(frames.begin(), frames.end());
  auto& s = CaptureS();
  s.envChecked = true;
  s.folder = std::move(folder);
  s.frames = std::move(frames);
}

std::vector<long> ParseFrameList(std::string_view list, std::vector<std::string>* errors) {
  std::vector<long> frames;
  while (!list.empty()) {
    std::size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    // Blank items, as from "3,,7" or a trailing comma, are skipped without an error.
    if (item.empty()) continue;
    long f = 0;
    auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), f);
    // The whole item must parse as a non-negative number: "3, x, -2, 7" yields {3, 7} and two
    // errors.
    if (ec == std::errc() && end == item.data() + item.size() && f >= 0)
      frames.push_back(f);
    else if (errors)
      errors->push_back("not a frame number: " + std::string(item));
  }
  return frames;
}

bool WritePpm(const std::string& path, int width, int height, const unsigned char* rgb) {
  if (width <= 0 || height <= 0) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!f) return false;
  std::fprintf(f.get(), "P6\n%d %d\n255\n", width, height);
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
  return std::fwrite(rgb, 1, bytes, f.get()) == bytes;
}

void CaptureDueFrame(long frame, int width, int height) {
  auto& s = CaptureS();
  if (!s.envChecked) {
    s.envChecked = true;
    LoadCaptureSeam();
  }
  if (!std::binary_search(s.frames.begin(), s.frames.end(), frame) || width <= 0 || height <= 0) return;

  // Read the window's back buffer whatever render target is bound.
  GLint readFbo = 0, readBuffer = 0, packAlign = 0;
  const bool fbo = glBindFramebuffer != nullptr;
  if (fbo) {
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  }
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlign);
  glReadBuffer(GL_BACK);
  // Alignment 1 keeps rows tightly packed at width*3 bytes; with the default of 4, a width of 101
  // would pad each 303-byte row to 304 and outgrow the buffers sized here.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  std::vector<unsigned char> pixels(row * height), flipped(row * height);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, packAlign);
  glReadBuffer(static_cast<GLenum>(readBuffer));
  if (fbo) glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFbo));

  // glReadPixels returns the bottom row first, so row y is copied from row height-1-y to put the
  // top row first.
  for (int y = 0; y < height; ++y)
    std::copy_n(pixels.data() + row * (height - 1 - y), row, flipped.data() + row * y);
  const std::string path = s.folder + "/frame_" + std::to_string(frame) + ".ppm";
  if (!WritePpm(path, width, height, flipped.data())) log::Warning("Failed to write frame capture \"" + path + "\"");
}

}  // namespace engine::platform
