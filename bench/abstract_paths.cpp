// Start-up cost of a large resource tree: registering a folder tree of
// 10,000 files, and resolving 100,000 abstract names against the table;
// also the cost of opening files whose names differ in case from the disk.
// Each beside its peer, the same work done the plain way: listing the tree
// into a hash table of lower-case names, looking the names up in such a
// table, and opening the files by their exact paths. After the runs the
// ratios are printed.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/ratio_reporter.h"

#include "engine/core/abstract_path.h"
#include "engine/core/file_lookup.h"
#include "engine/core/stream.h"
#include "engine/startup.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

constexpr int kFiles = 10000;
constexpr int kLookups = 100000;

// 100 folders of three subfolders, 10,000 files in all, names in mixed case;
// made once, after the engine has started as it does when the library loads.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The names the lookups ask for: nine in ten hit (in another case than on
// disk), one in ten misses.
std::vector<std::string> LookupNames() {
  std::vector<std::string> names;
  names.reserve(kLookups);
  for (int i = 0; i < kLookups; ++i)
    names.push_back(i % 10 ? "abstract::ASSET_" + std::to_string((i * 7919) % kFiles) + ".dds"
                           : "abstract::missing_" + std::to_string(i) + ".dds");
  return names;
}

const std::string& Tree() {
  // Never destroyed: the clean-up at exit still needs it.
  static const std::string* root = [] {
    LibraryStartup();
    std::string pattern = (fs::temp_directory_path() / "pathbench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    for (int i = 0; i < kFiles; ++i) {
      const fs::path dir = fs::path(pattern) / ("Folder" + std::to_string(i / 100)) / ("Sub" + std::to_string(i % 3));
      fs::create_directories(dir);
      std::ofstream(dir / ("Asset_" + std::to_string(i) + ".DDS")) << i;
    }
    auto* path = new std::string(pattern);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Tree(), ec);
    });
    return path;
  }();
  return *root;
}

void BM_RegisterTree(benchmark::State& state) {
  const std::string& root = Tree();
  for (auto _ : state) {
    paths::ClearAbstractPaths();
    paths::RegisterAbstractPath(root);
  }
  state.counters["files"] = static_cast<double>(paths::Count());
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_RegisterTree)->Unit(benchmark::kMillisecond);

// The peer: the tree listed into a hash table from lower-case file name to
// path.
void BM_ListTreeIntoHashTable(benchmark::State& state) {
  const std::string& root = Tree();
  std::size_t files = 0;
  for (auto _ : state) {
    std::unordered_map<std::string, std::string> table;
    for (const auto& entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file()) table.emplace(Lower(entry.path().filename().string()), entry.path().string());
    files = table.size();
    benchmark::DoNotOptimize(table);
  }
  state.counters["files"] = static_cast<double>(files);
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ListTreeIntoHashTable)->Unit(benchmark::kMillisecond);

void BM_Resolve(benchmark::State& state) {
  paths::ClearAbstractPaths();
  paths::RegisterAbstractPath(Tree());
  const std::vector<std::string> names = LookupNames();
  std::size_t found = 0;
  for (auto _ : state) {
    for (const auto& n : names) found += !paths::AbstractPath(n).empty();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_Resolve)->Unit(benchmark::kMillisecond);

// The peer: the same names, prefix dropped and lower-cased, looked up in
// such a table.
void BM_ResolveInHashTable(benchmark::State& state) {
  std::unordered_map<std::string, std::string> table;
  for (const auto& entry : fs::recursive_directory_iterator(Tree()))
    if (entry.is_regular_file()) table.emplace(Lower(entry.path().filename().string()), entry.path().string());
  const std::vector<std::string> names = LookupNames();
  const std::string prefix = "abstract::";
  std::size_t found = 0;
  for (auto _ : state) {
    for (const auto& n : names) found += table.count(Lower(n.substr(prefix.size())));
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_ResolveInHashTable)->Unit(benchmark::kMillisecond);

// Opening through the table: every value is lower case while the files on
// disk are not, so each open resolves its path component by component.
// Argument 0: folders that changed just now (listings read on every open);
// 1: settled folders, whose listings are kept between opens.
void BM_OpenMixedCase(benchmark::State& state) {
  paths::ClearAbstractPaths();
  paths::RegisterAbstractPath(Tree());
  files::SetListingSettleTime(state.range(0) ? 0 : std::int64_t(1) << 62);
  std::size_t bytes = 0;
  int i = 0;
  for (auto _ : state) {
    auto s = streams::OpenRead("abstract::asset_" + std::to_string((i++ * 7919) % kFiles) + ".dds");
    if (!s) {
      state.SkipWithError("open failed");
      break;
    }
    bytes += s->ReadAll().size();
    s->Close();  // streams are reclaimed only at collection points
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations());
  files::SetListingSettleTime(2'000'000'000);
}
BENCHMARK(BM_OpenMixedCase)->Arg(0)->Arg(1);

// The peer: the same files opened by their exact paths and read whole.
void BM_OpenExactPath(benchmark::State& state) {
  const std::string& root = Tree();
  std::size_t bytes = 0;
  int i = 0;
  for (auto _ : state) {
    const int n = (i++ * 7919) % kFiles;
    const fs::path path = fs::path(root) / ("Folder" + std::to_string(n / 100)) / ("Sub" + std::to_string(n % 3)) /
                          ("Asset_" + std::to_string(n) + ".DDS");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      state.SkipWithError("open failed");
      break;
    }
    bytes += std::string(std::istreambuf_iterator<char>(in), {}).size();
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenExactPath);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatio(
      argc, argv,
      bench::RatioReporter({{"BM_RegisterTree", "BM_ListTreeIntoHashTable", "register tree / list into hash table"},
                            {"BM_Resolve", "BM_ResolveInHashTable", "resolve / hash-table lookup"},
                            {"BM_OpenMixedCase/1", "BM_OpenExactPath", "open in another case (settled) / exact path"},
                            {"BM_OpenMixedCase/0", "BM_OpenExactPath", "open in another case (fresh) / exact path"}}));
}
