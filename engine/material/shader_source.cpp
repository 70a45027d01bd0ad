#include "engine/material/shader_source.h"

#include <algorithm>
#include <vector>

#include "engine/core/abstract_path.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/path_text.h"
#include "engine/core/stream.h"
#include "engine/material/shader_environment.h"

namespace engine {
namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The lines of a file: split at line feeds, a carriage return before one
// dropped; a file that ends with a line feed has no empty last line.
std::vector<std::string> Lines(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::uint8_t b : bytes) {
    if (b == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line.push_back(static_cast<char>(b));
    }
  }
  if (!line.empty()) {
    if (line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

bool Expand(const std::string& path, std::vector<std::string>& chain, std::string& out) {
  const std::string resolved = paths::AbstractPath(path);
  const std::string includer = chain.empty() ? std::string() : chain.back();
  if (!resolved.empty() && std::find(chain.begin(), chain.end(), resolved) != chain.end()) {
    log::Warning("Shader include cycle: \"" + includer + "\" includes \"" + resolved +
                 "\", which is already being included.");
    return false;
  }
  if (static_cast<int>(chain.size()) > kMaxShaderIncludeDepth) {
    log::Warning("Shader includes nested too deeply at \"" + includer + "\".");
    return false;
  }
  std::vector<std::uint8_t> bytes;
  Ref<Stream> stream = resolved.empty() ? nullptr : streams::OpenRead(resolved);
  if (stream) {
    try {
      bytes = stream->ReadAll();
    } catch (const EngineError&) {
      stream = nullptr;
    }
  }
  if (!stream) {
    if (!chain.empty()) log::Warning("Failed to open shader include \"" + path + "\" named in \"" + includer + "\".");
    return false;
  }
  stream->Close();

  chain.push_back(resolved);
  const std::string folder = files::FolderOf(resolved);
  for (const std::string& line : Lines(bytes)) {
    const std::vector<std::string> words = Words(files::Lower(line));
    if (words.size() >= 2 && words[0] == "include") {
      std::string name = words[1];
      std::erase(name, '"');
      if (name.find(':') == std::string::npos && !folder.empty()) name = folder + "/" + name;
      if (!Expand(name, chain, out)) return false;
      out += '\n';
    } else {
      out += line;
      out += '\n';
    }
  }
  chain.pop_back();
  return true;
}

}  // namespace

std::string ShaderHeader(std::string_view defines, int version) {
  std::string header;
  if (version != 0) header += "#version " + std::to_string(version) + "\n";
  header += defines;
  if (!defines.empty() && defines.back() != '\n') header += '\n';
  header += "#define TB_MAX_PASS_SIZE " + std::to_string(shader_flags::PassSize()) + "\n";
  if (shader_flags::InstancingSupported()) {
    header += "#define TB_INSTANCED\n";
    if (shader_flags::ShaderModel4()) header += "#define TB_SM4 \n";
  }
  return header;
}

std::optional<std::string> LoadShaderSource(std::string_view path) {
  std::vector<std::string> chain;
  std::string text;
  if (!Expand(std::string(path), chain, text)) return std::nullopt;
  return text;
}

}  // namespace engine
