// The content tool's file set: the engine finds packed files by bare name
// without regard to case, so the set refuses a second file whose name
// differs only in case, and any name that is not a bare file name.
#include "tools/content/content_files.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace content_test {
namespace {

TEST(FileSet, RefusesNamesTheEngineCouldNotTellApartOrFind) {
  struct Case {
    const char* name;
    bool accepted;
  };
  const Case cases[] = {
      {"sw_m4a1dx_HUD.gmf", false},  // "sw_m4a1dx_hud.gmf" is there already
      {"SW_ROOM.GMF", false},        // as is "sw_room.gmf"
      {"sw_room.gmf", false},
      {"sw_room.phy", true},
      {"models/sw_crate.gmf", false},
      {"models\\sw_crate.gmf", false},
      {"c:sw_crate.gmf", false},
      {"sw_crate", false},
      {".gmf", false},
      {"sw_crate.", false},
      {"", false},
  };
  for (const Case& c : cases) {
    content::FileSet files;
    files.Add("sw_m4a1dx_hud.gmf", content::Bytes{1});
    files.Add("sw_room.gmf", content::Bytes{2});
    if (c.accepted) {
      EXPECT_NO_THROW(files.Add(c.name, content::Bytes{3})) << c.name;
      EXPECT_EQ(files.Files().size(), 3u) << c.name;
    } else {
      EXPECT_THROW(files.Add(c.name, content::Bytes{3}), std::runtime_error) << c.name;
      // Nothing was replaced or added.
      EXPECT_EQ(files.Files().size(), 2u) << c.name;
      EXPECT_EQ(files.Get("sw_room.gmf"), content::Bytes{2}) << c.name;
    }
  }
}

TEST(FileSet, KeepsFilesInNameOrder) {
  content::FileSet files;
  for (const char* name : {"b.wav", "A.dds", "a2.mat", "_x.ini"}) files.Add(name, std::string_view(name));
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files.Files()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.dds", "_x.ini", "a2.mat", "b.wav"}));
  EXPECT_EQ(files.Get("a2.mat"), content::ToBytes("a2.mat"));
  EXPECT_THROW(files.Get("a2.MAT"), std::runtime_error);
}

// Each generator's seed makes its own sequence, the same on every run.
TEST(FileSet, SeededSequencesRepeat) {
  content::Random a(content::SeedOf("swdust")), b(content::SeedOf("swdust")), c(content::SeedOf("swblood"));
  bool differs = false;
  for (int i = 0; i < 16; ++i) {
    const std::uint64_t x = a.Next();
    EXPECT_EQ(x, b.Next());
    differs |= x != c.Next();
  }
  EXPECT_TRUE(differs);
  // FNV-1a of "a": fixed, whatever the machine.
  EXPECT_EQ(content::SeedOf("a"), 0xAF63DC4C8601EC8Cull);
}

}  // namespace
}  // namespace content_test
