// Frame capture for unattended runs: the back buffer of listed frames written
// as PPM images (the variables are described in test_seams.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::platform {

// Captures the listed frames into `folder`; an empty list stops capturing.
void SetFrameCapture(std::string folder, std::vector<long> frames);

// Writes the back buffer of the current GL context when `frame` is listed.
// The first call reads the environment.
void CaptureDueFrame(long frame, int width, int height);

// A comma-separated list of frame numbers; items that do not parse are
// skipped and named in `errors`.
std::vector<long> ParseFrameList(std::string_view list, std::vector<std::string>* errors);

// Writes 8-bit RGB pixels, top row first, as a binary PPM file.
bool WritePpm(const std::string& path, int width, int height, const unsigned char* rgb);

}  // namespace engine::platform
