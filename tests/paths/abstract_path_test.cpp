// The abstract path table: registration of folder trees and archives, and
// the resolution of every path form.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/abstract_path.h"
#include "engine/core/file_lookup.h"
#include "engine/core/startup.h"
#include "include/engine.h"
#include "paths_fixture.h"

using namespace engine;
using namespace paths_test;

namespace {

std::string Abstract(const std::string& name) { return paths::AbstractPath("abstract::" + name); }

TEST(AbstractPaths, LastRegistrationWinsAndKeysIgnoreCase) {
  TempTree t;
  const std::string a = t.Write("First/Rock.DDS", "first");
  const std::string b = t.Write("second/deep/rock.dds", "second");

  paths::RegisterAbstractPath(t / "First");
  paths::RegisterAbstractPath(t / "second");
  EXPECT_EQ(Abstract("ROCK.dds"), Lower(b));
  EXPECT_EQ(ReadAllText("abstract::Rock.dds"), "second");

  // Registering the first folder again makes it win again; the value is
  // lower case, so opening it must find "First/Rock.DDS" on disk.
  paths::RegisterAbstractPath(t / "FIRST/");
  EXPECT_EQ(Abstract("rock.dds"), Lower(a));
  EXPECT_EQ(ReadAllText("abstract::rock.dds"), "first");
  EXPECT_EQ(ReadAllText("ABSTRACT::Rock.DDS"), "first");

  // Within one folder the listing is sorted: "b/x.txt" comes after "a/x.txt".
  t.Write("sorted/b/X.txt", "b");
  t.Write("sorted/a/x.TXT", "a");
  paths::RegisterAbstractPath(t / "sorted");
  EXPECT_EQ(ReadAllText("abstract::x.txt"), "b");

  // Writes through the table are refused; a missing key opens nothing.
  EXPECT_FALSE(streams::OpenWrite("abstract::rock.dds"));
  EXPECT_FALSE(streams::OpenRead("abstract::no-such-file.dds"));
  EXPECT_FALSE(streams::OpenRead("abstract::"));
}

TEST(AbstractPaths, ArchivesRegisterTheirEntriesByBareName) {
  TempTree t;
  t.Write("src/tex/Rock.dds", "rock in archive");
  t.Write("src/Readme", "no extension");
  t.Write("src/tex/sub.dir/inner.mat", "inner");
  t.Write("pack/notzip.pak", "this is not a zip archive at all");
  t.Zip("src", {"-r", "../pack/Data.pak", "tex", "Readme"});
  paths::ClearAbstractPaths();
  paths::RegisterAbstractPath(t / "pack");

  const std::string archive = Lower(t / "pack/Data.pak");
  struct Case {
    const char* name;
    std::string expected;
  } cases[] = {
      {"rock.dds", "zip::" + archive + "//tex/rock.dds"},
      {"INNER.mat", "zip::" + archive + "//tex/sub.dir/inner.mat"},
      {"data.pak", archive},
      {"notzip.pak", Lower(t / "pack/notzip.pak")},
      {"tex/rock.dds", ""},  // keys are bare names
      {"tex", ""},           // folder entry
      {"sub.dir", ""},       // folder entry with a dot in its name
      {"readme", ""},        // entry without extension
  };
  for (const auto& c : cases) EXPECT_EQ(Abstract(c.name), c.expected) << c.name;
  // Two archive files, the two entries with extensions, nothing from the
  // damaged archive.
  EXPECT_EQ(paths::Count(), 4u);

  EXPECT_EQ(ReadAllText("abstract::rock.dds"), "rock in archive");
  EXPECT_EQ(ReadAllText("zip::" + t / "PACK/data.PAK" + "//TEX\\rock.DDS"), "rock in archive");
  EXPECT_EQ(ReadAllText("zip::" + t / "pack/data.pak" + "//tex/missing.dds"), "<none>");
  EXPECT_FALSE(streams::OpenWrite("zip::" + archive + "//tex/rock.dds"));

  paths::ClearAbstractPaths();
  EXPECT_EQ(paths::Count(), 0u);
  EXPECT_EQ(Abstract("rock.dds"), "");
}

TEST(AbstractPaths, ResolvesEveryPathForm) {
  TempTree t;
  t.Write("Mixed/File.TXT", "x");
  const std::string cwd = files::Absolute(".");
  struct Case {
    std::string path;
    std::string expected;
  } cases[] = {
      {"zip::" + t / "a.pak", ""},
      {"zip::a.pak/tex/x.dds", ""},
      {"zip::a.pak//", ""},
      {"ZIP::Rel\\Data.PAK//Tex\\Rock.DDS", "zip::" + Lower(cwd + "/rel/data.pak//tex/rock.dds")},
      {"zip::/A/./b/../Data.pak//X.dds", "zip::/a/data.pak//x.dds"},
      {"incbin::Arial9.ini", "incbin::Arial9.ini"},
      {"InCbIn::Some\\Name", "InCbIn::Some\\Name"},
      {"http::Host\\Some/Path", "http::host/some/path"},
      {"/no/such/folder/file.txt", ""},
      {"", ""},
      {t / "mixed/file.txt", Lower(t / "Mixed/File.TXT")},
      {t / "MIXED\\FILE.txt", Lower(t / "Mixed/File.TXT")},
      {t / "Mixed/", Lower(t / "mixed")},
      {t / "Mixed/../Mixed/./File.TXT", Lower(t / "mixed/file.txt")},
  };
  for (const auto& c : cases) EXPECT_EQ(paths::AbstractPath(c.path), c.expected) << c.path;
}

TEST(AbstractPaths, SymlinkLoopsEndAndBrokenLinksAreSkipped) {
  TempTree t;
  t.Write("tree/a/f.txt", "f");
  t.Write("tree/z.txt", "z");
  t.Write("outside/o.txt", "o");
  fs::create_directory_symlink(t / "tree", t / "tree/a/up");        // back to an ancestor
  fs::create_directory_symlink(".", t / "tree/self");                // to itself
  fs::create_symlink(t / "nowhere.txt", t / "tree/broken.txt");      // leads nowhere
  fs::create_directory_symlink(t / "outside", t / "tree/ext");       // another tree
  fs::create_symlink(t / "tree/z.txt", t / "tree/linked.txt");       // a file

  paths::RegisterAbstractPath(t / "tree");
  EXPECT_EQ(Abstract("f.txt"), Lower(t / "tree/a/f.txt"));
  EXPECT_EQ(Abstract("z.txt"), Lower(t / "tree/z.txt"));  // after the broken link
  EXPECT_EQ(Abstract("o.txt"), Lower(t / "tree/ext/o.txt"));
  EXPECT_EQ(Abstract("linked.txt"), Lower(t / "tree/linked.txt"));
  EXPECT_EQ(Abstract("broken.txt"), "");
  EXPECT_EQ(ReadAllText("abstract::o.txt"), "o");
}

TEST(AbstractPaths, StartupAndExports) {
  // Start-up registers the application folder (the current one).
  const std::string probe = files::Absolute("StartupProbe.TXT");
  std::ofstream(probe) << "probe";
  startup::InitApplication();
  EXPECT_EQ(Abstract("startupprobe.txt"), Lower(probe));
  fs::remove(probe);

  TempTree t;
  t.Write("src/Secret.txt", "secret");
  fs::create_directories(t / "res");
  t.Zip("src", {"-P", "pw", "../res/Resource.pak", "Secret.txt"});
  EXPECT_EQ(::RegisterAbstractPath((t / "res").c_str()), 0);
  EXPECT_EQ(::SetZipStreamPassword((t / "res/resource.pak").c_str(), "pw"), 0);
  EXPECT_STREQ(::AbstractPath("abstract::SECRET.txt"), ("zip::" + Lower(t / "res/Resource.pak") + "//secret.txt").c_str());
  EXPECT_STREQ(::AbstractPath(nullptr), "");
  EXPECT_EQ(ReadAllText("abstract::secret.txt"), "secret");
}

TEST(AbstractPaths, MissingFolderRegistersNothing) {
  TempTree t;
  const std::size_t before = paths::Count();
  t.Write("file.txt", "not a folder");
  EXPECT_EQ(paths::RegisterAbstractPath(t / "no-such-folder"), 0);
  EXPECT_EQ(paths::RegisterAbstractPath(t / "file.txt"), 0);
  EXPECT_EQ(paths::Count(), before);
}

}  // namespace
