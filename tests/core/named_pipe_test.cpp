// Files that are not regular files: a named pipe, a folder or a device opens
// as a clean failure at once, for reading and for writing, in the stream
// layer and in the archive reader, and never blocks waiting for a writer or
// a reader on the other end. A folder scan passes over a pipe named like an
// archive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include "engine/core/abstract_path.h"
#include "engine/core/stream.h"
#include "engine/core/zip_archive.h"
#include "support/test_files.h"

namespace {

using namespace engine;

class NamedPipeTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = test_support::FixtureFolder("named-pipe");
    std::filesystem::create_directories(folder_);
    pipe_ = (folder_ / "model.pak").string();
    ASSERT_EQ(::mkfifo(pipe_.c_str(), 0600), 0);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Runs `open` on another thread; true when it came back within a few
  // seconds. Otherwise the pipe is opened from this side, so the blocked
  // open returns and the test ends.
  bool ReturnsPromptly(const std::function<void()>& open) {
    auto done = std::async(std::launch::async, open);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    for (int flags : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
      const int fd = ::open(pipe_.c_str(), flags);
      if (fd >= 0) ::close(fd);
    }
    done.wait();
    return false;
  }

  std::filesystem::path folder_;
  std::string pipe_;
};

TEST_F(NamedPipeTest, StreamsRefuseThemForReadingAndWriting) {
  struct Case {
    const char* what;
    std::function<Ref<Stream>(const std::string&)> open;
  } cases[] = {
      {"FileStream read", [](const std::string& p) { return Ref<Stream>(FileStream::Open(p, true, false)); }},
      {"FileStream write", [](const std::string& p) { return Ref<Stream>(FileStream::Open(p, false, true)); }},
      {"FileStream read and write", [](const std::string& p) { return Ref<Stream>(FileStream::Open(p, true, true)); }},
      {"OpenRead", [](const std::string& p) { return streams::OpenRead(p); }},
      {"OpenWrite", [](const std::string& p) { return streams::OpenWrite(p); }},
  };
  for (const Case& c : cases) {
    Ref<Stream> opened;
    int error = 0;
    EXPECT_TRUE(ReturnsPromptly([&] {
      opened = c.open(pipe_);
      error = errno;
    })) << c.what << " blocked";
    EXPECT_FALSE(opened) << c.what;
    EXPECT_NE(error, 0) << c.what;
  }
  // A folder and a device are no files either.
  EXPECT_FALSE(FileStream::Open(folder_.string(), true, false));
  EXPECT_FALSE(FileStream::Open("/dev/zero", true, false));
}

TEST_F(NamedPipeTest, ARegularFileStillOpensAndWritingTruncatesIt) {
  const std::string file = (folder_ / "plain.bin").string();
  {
    Ref<FileStream> out = FileStream::Open(file, false, true);
    ASSERT_TRUE(out);
    out->WriteString("longer text");
    out->Close();
  }
  {
    Ref<FileStream> out = FileStream::Open(file, false, true);
    ASSERT_TRUE(out);
    out->WriteString("short");
    out->Close();
  }
  Ref<FileStream> in = FileStream::Open(file, true, false);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->Size(), 5);
  EXPECT_EQ(in->ReadString(5), "short");
}

TEST_F(NamedPipeTest, ArchivesAndFolderScansPassThemBy) {
  bool opened = true;
  EXPECT_TRUE(ReturnsPromptly([&] {
    ZipArchive archive;
    opened = archive.Open(pipe_);
  })) << "the archive reader blocked";
  EXPECT_FALSE(opened);
  // The folder scan looks into every ".pak" it finds.
  EXPECT_TRUE(ReturnsPromptly([&] { paths::RegisterAbstractPath(folder_.string()); })) << "the folder scan blocked";
}

}  // namespace
