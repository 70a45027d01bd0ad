// The text of paths: folder, name and extension of every kind of path the
// engine meets, and ASCII case.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/path_text.h"

using namespace engine::files;

namespace {

TEST(PathText, SplitsEveryKindOfPath) {
  // Each row: a path and what every helper makes of it; ReplaceExtension
  // puts "gmf" in place.
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* stem;
    const char* extension;
    const char* without;
    const char* replaced;
  } cases[] = {
      {"a/b.TXT", "a", "b.TXT", "b", "TXT", "a/b", "a/b.gmf"},
      {"a\\b.c", "a", "b.c", "b", "c", "a\\b", "a\\b.gmf"},
      {"x/y\\z.c", "x/y", "z.c", "z", "c", "x/y\\z", "x/y\\z.gmf"},  // mixed separators
      {"b.c", "", "b.c", "b", "c", "b", "b.gmf"},                    // bare name
      {"b", "", "b", "b", "", "b", "b.gmf"},                          // bare, no extension
      {"", "", "", "", "", "", ".gmf"},
      {"/b.c", "", "b.c", "b", "c", "/b", "/b.gmf"},               // in the root
      {"a/b/", "a/b", "", "", "", "a/b/", "a/b/.gmf"},               // trailing separator
      {"a.b/", "a.b", "", "", "", "a.b/", "a.b/.gmf"},               // trailing, dotted folder
      {"a.b/c", "a.b", "c", "c", "", "a.b/c", "a.b/c.gmf"},          // dot in a folder name
      {"a.b\\c", "a.b", "c", "c", "", "a.b\\c", "a.b\\c.gmf"},
      {"d/.lua", "d", ".lua", "", "lua", "d/", "d/.gmf"},            // leading dot
      {".lua", "", ".lua", "", "lua", "", ".gmf"},
      {"a.tar.gz", "", "a.tar.gz", "a.tar", "gz", "a.tar", "a.tar.gmf"},  // the last dot only
      {"a.", "", "a.", "a", "", "a", "a.gmf"},                       // empty extension
      {"zip::/p/x.pak//m/rock.DDS", "zip::/p/x.pak//m", "rock.DDS", "rock", "DDS", "zip::/p/x.pak//m/rock",
       "zip::/p/x.pak//m/rock.gmf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FolderOf(c.path), c.folder);
    EXPECT_EQ(NameOf(c.path), c.name);
    EXPECT_EQ(StemOf(c.path), c.stem);
    EXPECT_EQ(ExtensionOf(c.path), c.extension);
    EXPECT_EQ(LowerExtension(c.path), engine::files::Lower(c.extension));
    EXPECT_EQ(WithoutExtension(c.path), c.without);
    EXPECT_EQ(ReplaceExtension(c.path, "gmf"), c.replaced);
    // The pieces put back together give the path.
    EXPECT_EQ(std::string(c.path, NameStart(c.path)) + c.name, c.path);
  }
}

TEST(PathText, SystemFoldersFollowThisSystemsRules) {
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/usr/lib/libengine.so", "/usr/lib"},
      {"/engine", "/"},            // in the root
      {"engine", "."},             // bare name
      {"", "."},
      {"a/b/", "a/b"},             // trailing separator
      {"a.b/c", "a.b"},            // dot in a folder name
      {"/opt/a\\b", "/opt"},       // "\" is part of a name here
      {"a\\b", "."},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderOf(c.path, PathKind::kSystem), c.folder) << c.path;
}

TEST(PathText, CaseAndSeparatorsChangeAsciiOnly) {
  struct Case {
    std::string in, lower, slashes;
  } cases[] = {
      {"ABC xyz 019", "abc xyz 019", "ABC xyz 019"},
      {"Data\\Models\\Crate.GMF", "data\\models\\crate.gmf", "Data/Models/Crate.GMF"},
      {"@[`{", "@[`{", "@[`{"},  // the neighbours of the letter ranges
      {"\xC4\xD6\xDC\xC0", "\xC4\xD6\xDC\xC0", "\xC4\xD6\xDC\xC0"},  // bytes above 127 stay
      {std::string("A\0B", 3), std::string("a\0b", 3), std::string("A\0B", 3)},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::files::Lower(c.in), c.lower) << c.in;
    EXPECT_EQ(Slashes(c.in), c.slashes) << c.in;
  }
  static_assert(LowerChar('Q') == 'q' && LowerChar('q') == 'q' && LowerChar('\xD6') == '\xD6');
}

}  // namespace
