// Archive entries: encrypted entries with and without their password,
// damaged entries, and length-checked reads.
#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/zip_stream.h"
#include "paths_fixture.h"

using namespace engine;
using namespace paths_test;

namespace {

// Bytes that deflate only partly, with zeros in them, larger than one read
// chunk.
std::string Payload(std::size_t n) {
  std::string s(n, '\0');
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = (i % 7 == 0) ? '\0' : static_cast<char>((x >> 16) & 0x3f);
  }
  return s;
}

TEST(ZipStreams, EncryptedEntriesNeedTheirPassword) {
  TempTree t;
  const std::string payload = Payload(200000);
  t.Write("src/Models/Station.GMF", payload);
  t.Write("src/plain.txt", "plain");
  t.Zip("src", {"-P", "querbalk4", "../deflated.pak", "Models/Station.GMF"});
  t.Zip("src", {"../deflated.pak", "plain.txt"});  // appended without encryption
  t.Zip("src", {"-0", "-P", "querbalk4", "../stored.pak", "Models/Station.GMF"});

  // The password store finds an archive however its path is spelled.
  struct Case {
    std::string archive;      // path the entry is opened through
    std::string passwordKey;  // path the password is given for
  } cases[] = {
      {t / "deflated.pak", t / "DEFLATED.PAK"},
      {t / "stored.pak", t / "src/../Stored.pak"},
  };
  // Reads are collected while the log is captured and checked after.
  std::vector<std::pair<std::string, std::string>> reads;  // what, result
  int wrongOpened = 0;
  testing::internal::CaptureStdout();
  for (const auto& c : cases) {
    const std::string url = "zip::" + c.archive + "//models/station.gmf";
    reads.emplace_back("no password: " + c.archive, ReadAllText(url));
    // Enough wrong passwords that some pass the cipher's one-byte check and
    // must be caught by the data itself.
    for (int i = 0; i < 300; ++i) {
      zip::SetPassword(c.passwordKey, "wrong-pw-31337-" + std::to_string(i));
      wrongOpened += ReadAllText(url) != "<none>";
    }
    zip::SetPassword(c.passwordKey, "querbalk4");
    reads.emplace_back("right password: " + c.archive, ReadAllText(url));
  }
  // An entry stored without encryption reads in an archive that has a
  // password.
  reads.emplace_back("plain entry", ReadAllText("zip::" + t / "deflated.pak" + "//PLAIN.txt"));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Warning: "), std::string::npos);
  EXPECT_EQ(log.find("wrong-pw-31337"), std::string::npos);
  EXPECT_EQ(log.find("querbalk4"), std::string::npos);
  EXPECT_EQ(wrongOpened, 0);
  const std::string expected[] = {"<none>", payload, "<none>", payload, "plain"};
  ASSERT_EQ(reads.size(), std::size(expected));
  for (std::size_t i = 0; i < reads.size(); ++i)
    EXPECT_TRUE(reads[i].second == expected[i]) << reads[i].first << " read " << reads[i].second.size() << " bytes";
}

TEST(ZipStreams, DamagedEntryFailsAndReadsAreLengthChecked) {
  TempTree t;
  const std::string text(4000, 'A');
  t.Write("src/a.txt", text);
  t.Write("src/b.txt", "0123456789");
  t.Zip("src", {"-0", "../stored.pak", "a.txt", "b.txt"});

  // One byte of a.txt's stored data changed: its CRC no longer matches.
  std::string bytes = ReadAllText(t / "stored.pak");
  const auto at = bytes.find(text);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 100] = 'B';
  t.Write("damaged.pak", bytes);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(streams::OpenRead("zip::" + t / "damaged.pak" + "//a.txt"));
  testing::internal::GetCapturedStdout();

  auto s = streams::OpenRead("zip::" + t / "damaged.pak" + "//b.txt");
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->Writable());
  EXPECT_EQ(s->ReadString(4), "0123");
  EXPECT_THROW(s->ReadString(7), StreamError);
  EXPECT_EQ(s->ReadString(6), "456789");  // nothing was consumed by the failed read
  EXPECT_THROW(s->ReadByte(), StreamError);
  EXPECT_THROW(s->WriteByte(1), StreamError);
}

TEST(ZipStreams, ArchiveChangedBetweenOpensIsReadAfresh) {
  TempTree t;
  t.Write("v1/one.txt", "first");
  t.Zip("v1", {"../a.pak", "one.txt"});
  t.Write("v2/a/long/folder/two.txt", "two");
  t.Write("v2/One.TXT", "second");
  t.Zip("v2", {"../b.pak", "a/long/folder/two.txt", "One.TXT"});
  const std::string url = "zip::" + t / "a.pak" + "//one.txt";
  EXPECT_EQ(ReadAllText(url), "first");

  // Rewritten in place (same file, other directory layout), then replaced
  // by a new file.
  const std::string other = ReadAllText(t / "b.pak");
  t.Write("a.pak", other);
  EXPECT_EQ(ReadAllText(url), "second");
  EXPECT_EQ(ReadAllText("zip::" + t / "a.pak" + "//A/LONG/folder/two.txt"), "two");
  fs::remove(t / "a.pak");
  t.Zip("v1", {"../a.pak", "one.txt"});
  EXPECT_EQ(ReadAllText(url), "first");
  EXPECT_EQ(ReadAllText("zip::" + t / "a.pak" + "//a/long/folder/two.txt"), "<none>");
}

}  // namespace
