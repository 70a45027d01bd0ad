// The list of the files the game loads against the archive the build made:
// every listed name is in it and nothing else, names are unique without
// regard to case, every name the game's code passes is listed, and no name
// shadows a file of the engine's own data.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

#include "content_fixture.h"

namespace content_test {
namespace {

TEST(GameFiles, NamesAreUniqueWithoutRegardToCase) {
  std::map<std::string, std::string> seen;
  for (const ListedFile& f : GameFiles()) {
    auto [it, fresh] = seen.emplace(Lower(f.name), f.name);
    EXPECT_TRUE(fresh) << f.name << " is listed again (as " << it->second << ")";
  }
  EXPECT_GT(seen.size(), 40u);
}

TEST(GameFiles, TheArchiveHoldsExactlyTheListedFiles) {
  std::set<std::string> listed;
  for (const ListedFile& f : GameFiles()) listed.insert(f.name);
  const std::vector<std::string> entries = ArchiveEntries(BuildPak());
  ASSERT_FALSE(entries.empty()) << BuildPak() << " holds nothing";
  const std::set<std::string> packed(entries.begin(), entries.end());
  EXPECT_EQ(packed.size(), entries.size()) << "an entry is packed twice";
  for (const std::string& name : listed) EXPECT_TRUE(packed.count(name)) << name << " is listed but not packed";
  for (const std::string& name : packed) EXPECT_TRUE(listed.count(name)) << name << " is packed but not listed";
  // Entries stand in name order: the archive does not depend on the order
  // things were made in.
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
}

// The names the game's code loads by "abstract::" path, each with the part
// of the game that loads it; fonts are file pairs.
TEST(GameFiles, EveryNameTheGameLoadsIsListedWhereItIsLoaded) {
  struct Named {
    const char* name;
    const char* section;
  };
  const Named named[] = {
      {"station004.zne", "start-up and frame loop"},
      {"sw_m4a1dx_HUD.gmf", "start-up and frame loop"},
      {"back_station.dds", "start-up and frame loop"},
      {"zielfernrohr2.dds", "start-up and frame loop"},
      {"hud_selector.dds", "start-up and frame loop"},
      {"hud_selector_white.dds", "start-up and frame loop"},
      {"background3.dds", "start-up and frame loop"},
      {"background2.dds", "start-up and frame loop"},
      {"hud_battery.dds", "start-up and frame loop"},
      {"hud_shield.dds", "start-up and frame loop"},
      {"hud_hull.dds", "start-up and frame loop"},
      {"hud_cursor.dds", "start-up and frame loop"},
      {"font_normal.ini", "start-up and frame loop"},
      {"font_arial_7px.ini", "start-up and frame loop"},
      {"font_default_18px.ini", "start-up and frame loop"},
      {"font_arial_11px.ini", "start-up and frame loop"},
      {"snd_typing_characters.wav", "start-up and frame loop"},
      {"fire_weap1.wav", "start-up and frame loop"},
      {"background.wav", "start-up and frame loop"},
      {"zombiecrawlerdie.wav", "station level, NPCs and rifle"},
      {"swdust.mat", "station level, NPCs and rifle"},
      {"swblood.mat", "station level, NPCs and rifle"},
      {"3drt_space_spacestation-01.gmf", "universe: sector markers"},
      {"sw_3drt_spacefighter_sf-06.gmf", "cargo, stations and missions: mission fighters"},
      {"slider.dds", "2D interface kit"},
      {"button.dds", "interface windows, mission pop-up and station menu"},
      {"button_start.dds", "interface windows, mission pop-up and station menu"},
      {"button_trade.dds", "interface windows, mission pop-up and station menu"},
      {"button_equipment.dds", "interface windows, mission pop-up and station menu"},
      {"button_message.dds", "interface windows, mission pop-up and station menu"},
      {"button_dotrade.dds", "pilot status, trade page and message board"},
      {"button_next.dds", "pilot status, trade page and message board"},
      {"button_prev.dds", "pilot status, trade page and message board"},
      {"wastecanister.dds", "pilot status, trade page and message board"},
      {"button_sell.dds", "equipment dock"},
  };
  std::map<std::string, std::string> sectionOf;
  for (const ListedFile& f : GameFiles()) sectionOf[f.name] = f.section;
  for (const Named& n : named) {
    auto it = sectionOf.find(n.name);
    ASSERT_NE(it, sectionOf.end()) << n.name << " is not listed";
    EXPECT_EQ(it->second, n.section) << n.name;
  }
}

// The game's own sources, read as text: every quoted file name of a kind
// the game loads ("abstract::" in front or not) is listed, and so is the
// file pair of every quoted "abstract::" name without an extension (a font).
// A name the game starts loading shows up here before it is missed at run
// time.
TEST(GameFiles, EveryFileNamedInTheGamesSourcesIsListed) {
  std::set<std::string> listed;
  for (const ListedFile& f : GameFiles()) listed.insert(Lower(f.name));
  const std::set<std::string> loadable = {"zne", "gmf", "phy", "dds", "ini", "wav", "ogg", "mat", "frag",
                                          "vert", "png", "jpg", "tga", "bmp", "lua"};
  const std::regex quoted(R"re("(abstract::)?([A-Za-z0-9_.\-]+)")re");
  int named = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(GAME_SOURCE_DIR)) {
    const std::string ext = Extension(entry.path().filename().string());
    if (!entry.is_regular_file() || (ext != "cpp" && ext != "h")) continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::sregex_iterator m(text.begin(), text.end(), quoted), end; m != end; ++m) {
      const std::string name = (*m)[2].str();
      const std::string kind = Extension(name);
      std::vector<std::string> needed;
      if (loadable.count(kind))
        needed = {name};
      else if (kind.empty() && (*m)[1].matched)
        needed = {name + ".ini", name + ".dds"};
      for (const std::string& n : needed) {
        ++named;
        EXPECT_TRUE(listed.count(Lower(n))) << n << " (named in " << entry.path().filename().string()
                                            << ") is not listed";
      }
    }
  }
  EXPECT_GT(named, 30) << "the game's sources name fewer files than it loads";
}

// Every file has a kind the engine reads; every model file comes with its
// shape file and every glyph table with its texture.
TEST(GameFiles, EveryFileHasItsKindAndItsCompanions) {
  const std::set<std::string> kinds = {"zne", "gmf", "phy", "dds", "ini", "wav", "mat", "frag"};
  std::set<std::string> names;
  for (const ListedFile& f : GameFiles()) names.insert(Lower(f.name));
  for (const ListedFile& f : GameFiles()) {
    const std::string ext = Extension(f.name);
    EXPECT_TRUE(kinds.count(ext)) << f.name;
    const std::string stem = Lower(f.name.substr(0, f.name.size() - ext.size() - 1));
    if (ext == "gmf") {
      EXPECT_TRUE(names.count(stem + ".phy")) << f.name << " has no shape file";
    }
    if (ext == "ini") {
      EXPECT_TRUE(names.count(stem + ".dds")) << f.name << " has no glyph texture";
    }
  }
}

// The run folder also holds the engine's data, written and made at build
// time; a packed name equal to one of those would make the lookup depend on
// the order of registration.
TEST(GameFiles, NoNameShadowsTheEnginesData) {
  std::set<std::string> listed;
  for (const ListedFile& f : GameFiles()) listed.insert(Lower(f.name));
  int seen = 0;
  for (const std::string folder : {ENGINE_DATA_DIR, CONTENT_BUILD_DATA_DIR}) {
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      ++seen;
      EXPECT_FALSE(listed.count(Lower(entry.path().filename().string()))) << entry.path();
    }
  }
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace content_test
