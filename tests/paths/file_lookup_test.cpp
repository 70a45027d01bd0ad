// Opening lower-case and "\"-separated names on a case-sensitive file
// system.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "engine/core/file_lookup.h"
#include "paths_fixture.h"

using namespace engine;
using namespace paths_test;

namespace {

TEST(FileLookup, MixedCaseTreeOpensByAnyCase) {
  TempTree t;
  t.Write("Data/Models/Crate.GMF", "crate");
  t.Write("Dup/Same.txt", "Same");        // two names differing only in case:
  t.Write("Dup/same.TXT", "same.TXT");    // the first in byte order wins
  t.Write("Exact/ABC.txt", "ABC");
  t.Write("Exact/abc.txt", "abc");        // the exact name wins
  t.Write("Clash/sub/f.txt", "in folder");
  t.Write("Clash/SUB", "a file named like the folder");
  struct Case {
    std::string path;
    std::string expected;
  } cases[] = {
      {t / "data/models/crate.gmf", "crate"},
      {t / "DATA\\models\\CRATE.gmf", "crate"},
      {t / "Data/Models/Crate.GMF", "crate"},
      {t / "data/models/../models/./crate.gmf", "crate"},
      {t / "dup/same.txt", "Same"},
      {t / "exact/abc.txt", "abc"},
      {t / "exact/ABC.txt", "ABC"},
      {t / "exact/Abc.txt", "ABC"},
      {t / "clash/sub/F.TXT", "in folder"},  // the folder, not the file "SUB"
      {t / "data/models/missing.gmf", "<none>"},
      {t / "data/models", "<none>"},  // folders are no files to read
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAllText(c.path), c.expected) << c.path;

  EXPECT_EQ(files::Resolve(t / "DATA/MODELS"), t / "Data/Models");
  EXPECT_EQ(files::Resolve(t / "nothing/here"), std::nullopt);
}

TEST(FileLookup, WritesFindExistingFoldersAndKeepTheLastName) {
  TempTree t;
  t.Write("Out/Sub/keep.txt", "");
  {
    auto s = streams::OpenWrite(t / "OUT\\sub\\New.Txt");
    ASSERT_TRUE(s);
    s->WriteString("written");
    s->Close();
  }
  EXPECT_TRUE(fs::exists(t / "Out/Sub/New.Txt"));
  EXPECT_EQ(ReadAllText(t / "out/sub/new.txt"), "written");
  EXPECT_FALSE(streams::OpenWrite(t / "missing/New.txt"));
  EXPECT_FALSE(fs::exists(t / "missing"));
}

// Folder listings are kept between lookups; a change of the folder's times
// drops them. Kept here at once (no settle time), with times set by hand so
// that each change is seen however fast the test runs.
TEST(FileLookup, KeptListingsFollowChangesOfTheFolder) {
  TempTree t;
  files::SetListingSettleTime(0);
  const std::string dir = t / "Cache";
  auto touch = [&](long seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
  };
  t.Write("Cache/aBC.txt", "");
  touch(1'000'000'000);
  EXPECT_EQ(files::Resolve(t / "cache/abc.txt"), t / "Cache/aBC.txt");
  EXPECT_EQ(files::Resolve(t / "cache/abc.txt"), t / "Cache/aBC.txt");
  t.Write("Cache/ABC.txt", "");  // sorts first
  touch(1'000'000'100);
  EXPECT_EQ(files::Resolve(t / "cache/abc.txt"), t / "Cache/ABC.txt");
  fs::remove(t / "Cache/ABC.txt");
  fs::remove(t / "Cache/aBC.txt");
  touch(1'000'000'200);
  EXPECT_EQ(files::Resolve(t / "cache/abc.txt"), std::nullopt);
  files::SetListingSettleTime(2'000'000'000);
}

}  // namespace
