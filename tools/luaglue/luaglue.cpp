// luaglue: writes the script interface's glue source from the //@lua marks
// of the engine's headers. The build runs it before it compiles the engine;
// nothing at run time calls it. The same marks always give the same bytes.
//
//   luaglue --source <repo> --out <folder> --layers core,platform,... [--table <name>]
//
// It reads every header below engine/<layer>/ (in path order) and writes one
// unit per layer, glue_<layer>.cpp, with the wrappers and the registrations
// of that layer's marks, and glue_table.cpp, which registers every layer in
// the order given, as the function <name>::RegisterAll (luaglue_gen by
// default). A file whose text is unchanged is not written again.
// The mark language is described in marks.h beside this file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/luaglue/marks.h"

namespace fs = std::filesystem;
using namespace luaglue;

namespace {

void WriteIfChanged(const fs::path& p, const std::string& text) {
  if (fs::exists(p) && ReadFile(p.string()) == text) return;
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw MarkError(p.string() + ": cannot be written");
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep))
    if (!part.empty()) out.push_back(part);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source, out, layers, table = "luaglue_gen";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--source")
      source = argv[i + 1];
    else if (a == "--out")
      out = argv[i + 1];
    else if (a == "--layers")
      layers = argv[i + 1];
    else if (a == "--table")
      table = argv[i + 1];
  }
  if (source.empty() || out.empty() || layers.empty()) {
    std::fprintf(stderr, "usage: luaglue --source <repo> --out <folder> --layers <layer,...> [--table <name>]\n");
    return 2;
  }
  try {
    Interface api(table);
    const std::vector<std::string> order = Split(layers, ',');
    api.ReadLayers(source, order);
    api.Resolve();
    fs::create_directories(out);
    for (const std::string& layer : order) WriteIfChanged(fs::path(out) / ("glue_" + layer + ".cpp"), api.Unit(layer));
    WriteIfChanged(fs::path(out) / "glue_table.cpp", api.Table(order));
  } catch (const MarkError& e) {
    std::fprintf(stderr, "luaglue: %s\n", e.what());
    return 1;
  }
  return 0;
}
