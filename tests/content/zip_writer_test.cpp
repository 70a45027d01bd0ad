// The archive writer read back through the engine's archive reader: entries
// deflated or stored, with and without a password, a wrong or missing
// password refused, and the same archive for the same entries in any order.
#include "tools/content/zip_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/zip_archive.h"
#include "support/test_files.h"

namespace content_test {
namespace {

using content::Bytes;

// Creates the "zipwriter" fixture folder if needed and writes the bytes there. The ofstream is a
// temporary, so it is flushed and closed at the end of the statement, before the engine reader
// opens the returned path.
std::string WriteArchive(const std::string& name, const Bytes& bytes) {
  const std::filesystem::path folder = test_support::FixtureFolder("zipwriter");
  std::filesystem::create_directories(folder);
  const std::string path = (folder / name).string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Cycles the eight characters of "station ", so the data deflates well; n = 10 gives "station st".
Bytes Repeating(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>("station "[i % 8]);
  return b;
}

// Random bytes from a fixed seed, so the same n always gives the same data; the stored-entry test
// counts on this data not shrinking under deflate.
Bytes Scrambled(std::size_t n) {
  Bytes b(n);
  content::Random r(7);
  for (auto& v : b) v = static_cast<std::uint8_t>(r.Next());
  return b;
}

// ok stays false unless ReadCurrent succeeds; error holds the reader's message, or "not found".
struct ReadResult {
  bool ok = false;
  Bytes data;
  std::string error;
};

// Opens a fresh reader on each call. A failure to open the archive and a failure to find the entry
// both report "not found", and ReadCurrent is then never called. A null password means none is
// offered.
ReadResult ReadEntry(const std::string& archivePath, const std::string& entry, const std::string* password) {
  engine::ZipArchive archive;
  ReadResult r;
  if (!archive.Open(archivePath) || !archive.Locate(entry)) {
    r.error = "not found";
    return r;
  }
  r.ok = archive.ReadCurrent(password, r.data, r.error);
  return r;
}

TEST(ZipWriter, EntriesReadBackWithTheirPassword) {
  struct Case {
    const char* label;
    std::string password;
  };
  // A compressible entry, a random one, an empty one and a single byte, so each edge case goes
  // through both the plain and the encrypted build.
  const std::vector<Bytes> contents = {Repeating(5000), Scrambled(3000), Bytes{}, Bytes{42}};
  // An empty password builds a plain archive; the reader is then given nullptr, not a pointer to
  // the empty string.
  for (const Case& c : {Case{"plain", ""}, Case{"encrypted", "querbalk4"}}) {
    std::vector<content::ZipEntry> entries;
    for (std::size_t i = 0; i < contents.size(); ++i)
      entries.push_back({"file" + std::to_string(i) + ".bin", contents[i]});
    content::ZipOptions options;
    options.password = c.password;
    // A fixed seed keeps the encrypted build repeatable.
    options.seed = 11;
    const std::string path = WriteArchive(std::string(c.label) + ".pak", content::WriteZip(entries, options));
    for (std::size_t i = 0; i < contents.size(); ++i) {
      const std::string name = "file" + std::to_string(i) + ".bin";
      const ReadResult good = ReadEntry(path, name, c.password.empty() ? nullptr : &c.password);
      EXPECT_TRUE(good.ok) << c.label << " " << name << ": " << good.error;
      EXPECT_EQ(good.data, contents[i]) << c.label << " " << name;
      if (c.password.empty()) continue;
      // Differs from the right password only in its last character.
      const std::string wrong = "querbalk5";
      EXPECT_FALSE(ReadEntry(path, name, &wrong).ok) << name << " opened with a wrong password";
      EXPECT_FALSE(ReadEntry(path, name, nullptr).ok) << name << " opened without a password";
    }
  }
}

TEST(ZipWriter, CompressibleEntriesShrinkAndOthersAreStored) {
  content::ZipOptions options;
  // Default options, no password: 100000 bytes of repeating text must come out under 2000 bytes.
  const Bytes small = content::WriteZip({{"a.txt", Repeating(100000)}}, options);
  EXPECT_LT(small.size(), 2000u);
  const Bytes stored = content::WriteZip({{"b.bin", Scrambled(10000)}}, options);
  // Stored as it is: the data plus headers, nothing grown by deflating.
  EXPECT_LT(stored.size(), 10000u + 200u);
}

TEST(ZipWriter, TheSameEntriesInAnyOrderGiveTheSameBytes) {
  content::ZipOptions options;
  options.password = "querbalk4";
  options.seed = 3;
  const content::ZipEntry a{"alpha.dds", Repeating(300)}, b{"beta.wav", Scrambled(300)}, c{"Gamma.mat", Repeating(20)};
  const Bytes first = content::WriteZip({a, b, c}, options);
  EXPECT_EQ(first, content::WriteZip({c, a, b}, options));
  // Another seed changes the cipher headers only: the same length.
  options.seed = 4;
  const Bytes other = content::WriteZip({a, b, c}, options);
  EXPECT_NE(first, other);
  EXPECT_EQ(first.size(), other.size());

  const std::string path = WriteArchive("order.pak", first);
  engine::ZipArchive archive;
  ASSERT_TRUE(archive.Open(path));
  std::vector<std::string> names;
  // Collects names in the order the archive lists them; the entry position is ignored.
  archive.ForEachEntry([&](std::string_view n, engine::ZipArchive::EntryPos) { names.emplace_back(n); });
  EXPECT_EQ(names, (std::vector<std::string>{"Gamma.mat", "alpha.dds", "beta.wav"}));
}

// Little-endian reads, as ZIP stores its fields; U32 joins two U16 halves.
std::uint32_t U16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t U32(const Bytes& b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// The fields that make two builds equal, read from the bytes: every local
// and central header carries the fixed date and time, version 2.0, the
// encryption flag exactly when there is a password, and no extra field; the
// end record counts the entries and points at the directory.
TEST(ZipWriter, HeadersCarryFixedDatesAndTheEncryptionFlag) {
  for (const std::string password : {"", "querbalk4"}) {
    content::ZipOptions options;
    options.password = password;
    const std::vector<content::ZipEntry> entries = {{"b.wav", Scrambled(700)}, {"a.mat", Repeating(900)}};
    const Bytes zip = content::WriteZip(entries, options);
    // Bit 0 of the general-purpose flags is the ZIP encryption bit.
    const std::uint32_t flags = password.empty() ? 0 : 1;
    std::size_t at = 0;
    std::vector<std::string> names;
    // Walks the local headers while the local-header signature matches. Each header is 30 fixed
    // bytes, then the name, then the extra field (checked to be empty), then the data, whose
    // stored size is at offset 18. For "a.mat" with N stored bytes, at advances by 35 + N. When
    // the loop ends, at points at the central directory.
    while (U32(zip, at) == 0x04034b50) {
      EXPECT_EQ(U16(zip, at + 4), 20u);
      EXPECT_EQ(U16(zip, at + 6), flags) << password;
      EXPECT_EQ(U16(zip, at + 10), content::kZipDosTime);
      EXPECT_EQ(U16(zip, at + 12), content::kZipDosDate);
      EXPECT_EQ(U16(zip, at + 28), 0u);
      const std::size_t nameLength = U16(zip, at + 26);
      names.emplace_back(zip.begin() + at + 30, zip.begin() + at + 30 + nameLength);
      at += 30 + nameLength + U32(zip, at + 18);
    }
    // The entries were given b first, then a.
    EXPECT_EQ(names, (std::vector<std::string>{"a.mat", "b.wav"})) << "entries in name order";
    // The end record takes the last 22 bytes only when the archive has no comment.
    const std::size_t end = zip.size() - 22;
    ASSERT_EQ(U32(zip, end), 0x06054b50u);
    EXPECT_EQ(U16(zip, end + 10), 2u);
    EXPECT_EQ(U32(zip, end + 16), at) << "the directory follows the last entry";
    for (std::size_t i = 0; i < 2; ++i) {
      ASSERT_EQ(U32(zip, at), 0x02014b50u);
      EXPECT_EQ(U16(zip, at + 8), flags);
      EXPECT_EQ(U16(zip, at + 12), content::kZipDosTime);
      EXPECT_EQ(U16(zip, at + 14), content::kZipDosDate);
      // A central header is 46 fixed bytes plus its name, extra field and comment lengths.
      at += 46 + U16(zip, at + 28) + U16(zip, at + 30) + U16(zip, at + 32);
    }
    // After both directory entries, at lands exactly on the end record, so nothing lies between
    // them.
    EXPECT_EQ(at, end);
  }
}

TEST(ZipWriter, RefusesEmptyAndRepeatedNames) {
  content::ZipOptions options;
  EXPECT_THROW(content::WriteZip({{"", Bytes{1}}}, options), std::runtime_error);
  EXPECT_THROW(content::WriteZip({{"a.dds", Bytes{1}}, {"a.dds", Bytes{2}}}, options), std::runtime_error);
}

TEST(ZipWriter, CipherRoundTrip) {
  // wrong differs only in the case of its first letter, so the keys depend on case.
  content::PkwareCipher encrypt("querbalk4"), decrypt("querbalk4"), wrong("Querbalk4");
  const Bytes plain = Repeating(64);
  Bytes sealed, opened, garbled;
  // Each direction gets its own cipher object, because every object starts from the password's
  // state and processes the byte stream in order.
  for (std::uint8_t b : plain) sealed.push_back(encrypt.Encrypt(b));
  for (std::uint8_t b : sealed) opened.push_back(decrypt.Decrypt(b));
  for (std::uint8_t b : sealed) garbled.push_back(wrong.Decrypt(b));
  EXPECT_NE(sealed, plain);
  EXPECT_EQ(opened, plain);
  EXPECT_NE(garbled, plain);
}

}  // namespace
}  // namespace content_test
