// Lines read from a file, from bytes in memory and through the byte-by-byte
// reading every other stream uses: the same lines from the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/stream.h"
#include "support/test_files.h"

namespace {

using namespace engine;

// A stream that only reads bytes, as the archive and script streams do.
class BytesOnly : public Stream {
 public:
  explicit BytesOnly(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t ReadSome(void* buffer, std::size_t n) override {
    // At the end pos_ equals the size, so r is 0 and nothing is copied.
    const std::size_t r = std::min(n, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, r);
    pos_ += r;
    return r;
  }
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t Pos() const override { return static_cast<std::int64_t>(pos_); }
  bool Readable() const override { return true; }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

// Reads until Eof, then reads once more to check that a read at the end yields "".
std::vector<std::string> AllLines(Stream& in) {
  std::vector<std::string> lines;
  while (!in.Eof()) lines.push_back(in.ReadLine());
  lines.push_back(in.ReadLine());  // at the end: ""
  return lines;
}

TEST(StreamLines, EveryStreamSplitsTheSameBytesAlike) {
  const std::filesystem::path folder = test_support::FixtureFolder("stream-lines");
  std::filesystem::create_directories(folder);
  // Each line ends at "\n" or "\r\n", a lone "\r" stays in the text, and NUL is ordinary content.
  // A final newline adds no empty line, so "end\n" gives "end" and then the end read "".
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\n\nc", {"a", "b", "", "c", ""}},
      {"only", {"only", ""}},
      {"end\n", {"end", ""}},
      {"\r\n\r\r\n", {"", "\r", ""}},
      {std::string("nul\0in\nx", 8), {std::string("nul\0in", 6), "x", ""}},
      {"", {""}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = (folder / ("lines" + std::to_string(n++) + ".txt")).string();
    // Binary mode keeps "\r" and NUL bytes unchanged in the file.
    std::ofstream(path, std::ios::binary) << c.bytes;
    Ref<FileStream> file = FileStream::Open(path, true, false);
    ASSERT_TRUE(file);
    auto memory = New<MemoryStream>(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
    auto bytes = New<BytesOnly>(c.bytes);
    EXPECT_EQ(AllLines(*file), c.lines) << "file: " << path;
    EXPECT_EQ(AllLines(*memory), c.lines) << "memory";
    EXPECT_EQ(AllLines(*bytes), c.lines) << "bytes";
    // Closed before the folder is removed below.
    file->Close();
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
