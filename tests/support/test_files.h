// A folder of the test process's own for the files its tests write, and
// reading a file whole.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// "<prefix>-<pid>" below the current folder (not made here); every folder
// handed out is removed when the test program ends.
std::filesystem::path FixtureFolder(const std::string& prefix);

// The whole file as bytes; "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Packs files of `dir` into the ZIP archive `archive` (relative to `dir`)
// with the `zip` program; true when it succeeded.
bool Zip(const std::filesystem::path& dir, const std::string& archive, std::vector<std::string> files);

}  // namespace test_support
