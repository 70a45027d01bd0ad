// embedgen: makes the files the engine library carries inside itself and the
// C++ source that compiles them in.
//
//   embedgen files <font.ttf> <folder>
//       writes Arial9.ini, Arial9.dds (the default font, drawn from the given
//       TrueType face) and noise.dds into the folder;
//   embedgen source <out.cpp> <name>=<file>...
//       writes a source file holding each file's bytes and the function
//       engine::embedded::RegisterBuiltIn(), which registers them under their
//       names (opened by the engine as "incbin::" + name).
//
// Output is the same for the same input: nothing here depends on time or on
// the machine.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "default_font.h"
#include "noise_texture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void WriteFile(const std::string& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void MakeFiles(const std::string& trueType, const std::string& folder) {
  const embedgen::FontFiles font = embedgen::RenderDefaultFont(trueType);
  WriteFile(folder + "/Arial9.ini", font.ini.data(), font.ini.size());
  WriteFile(folder + "/Arial9.dds", font.dds.data(), font.dds.size());
  const Bytes noise = embedgen::MakeNoiseTexture();
  WriteFile(folder + "/noise.dds", noise.data(), noise.size());
}

// A name goes into a C++ string literal: only plain characters are allowed.
void CheckName(const std::string& name) {
  if (name.empty()) throw std::runtime_error("an embedded file needs a name");
  for (const char c : name)
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') throw std::runtime_error("unusable name: " + name);
}

void MakeSource(const std::string& outPath, const std::vector<std::string>& entries) {
  std::string src;
  src += "// Generated at build time by tools/embedded (embedgen source); do not edit.\n";
  src += "// The files compiled into the library, registered at the core start-up.\n";
  src += "#include \"engine/core/embedded.h\"\n\nnamespace {\n";
  std::vector<std::pair<std::string, std::size_t>> names;
  for (const std::string& entry : entries) {
    const std::size_t eq = entry.find('=');
    if (eq == std::string::npos) throw std::runtime_error("expected name=file, got " + entry);
    const std::string name = entry.substr(0, eq);
    CheckName(name);
    const Bytes bytes = ReadFile(entry.substr(eq + 1));
    const std::string id = "kFile" + std::to_string(names.size());
    src += "\n// " + name + "\nalignas(16) const unsigned char " + id + "[" +
           std::to_string(bytes.empty() ? 1 : bytes.size()) + "] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i % 24 == 0) src += "\n   ";
      src += " " + std::to_string(bytes[i]) + ",";
    }
    src += "\n};\n";
    names.emplace_back(name, bytes.size());
  }
  src += "\n}  // namespace\n\nnamespace engine::embedded {\n\nvoid RegisterBuiltIn() {\n";
  for (std::size_t i = 0; i < names.size(); ++i)
    src += "  Register(\"" + names[i].first + "\", kFile" + std::to_string(i) + ", " +
           std::to_string(names[i].second) + ");\n";
  src += "}\n\n}  // namespace engine::embedded\n";
  WriteFile(outPath, src.data(), src.size());
}

int Usage() {
  std::fputs("usage: embedgen files <font.ttf> <folder>\n"
             "       embedgen source <out.cpp> <name>=<file>...\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 3 && args[0] == "files") {
      MakeFiles(args[1], args[2]);
      return 0;
    }
    if (args.size() >= 2 && args[0] == "source") {
      MakeSource(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "embedgen: %s\n", e.what());
    return 1;
  }
  return Usage();
}
