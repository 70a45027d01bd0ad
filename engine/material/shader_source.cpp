/*
 * Builds GLSL source text in two ways. ShaderHeader assembles the version line, the caller's
 * defines and the start-up flag defines. LoadShaderSource reads a file and splices its include
 * directives in, recursively. Each LoadShaderSource call uses a fresh Expansion whose caches of
 * resolved paths and file lines last only for that call. chain_ holds the files currently being
 * expanded, innermost last, and is used to detect cycles, to enforce the depth limit and to name
 * the including file in warnings.
 */
#include "engine/material/shader_source.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/core/abstract_path.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/path_text.h"
#include "engine/core/stream.h"
#include "engine/material/shader_environment.h"

namespace engine {
namespace {

// The lines of a file: split at line feeds, a carriage return before one
// dropped; a file that ends with a line feed has no empty last line.
std::vector<std::string> Lines(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::string> lines;
  const char* at = reinterpret_cast<const char*>(bytes.data());
  const char* const end = at + bytes.size();
  while (at < end) {
    const char* feed = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    const char* stop = feed ? feed : end;
    std::string& line = lines.emplace_back(at, stop);
    // Dropping a trailing carriage return makes CRLF and LF files give the same lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A feed on the last byte moves `at` to `end`, so no empty line is added after it.
    at = feed ? feed + 1 : end;
  }
  return lines;
}

// The file an include directive names (its second word, in lower case,
// double quotes dropped), or nothing when the line is not a directive.
std::optional<std::string> IncludeName(const std::string& line) {
  static constexpr std::string_view kDirective = "include";
  std::size_t i = 0;
  while (i < line.size() && files::IsBlank(line[i])) ++i;
  if (line.size() - i < kDirective.size()) return std::nullopt;
  if (files::Lower(std::string_view(line).substr(i, kDirective.size())) != kDirective) return std::nullopt;
  i += kDirective.size();
  // Rejects lines like "includes x" or "include_path", where the word does not end right after
  // "include".
  if (i < line.size() && !files::IsBlank(line[i])) return std::nullopt;
  while (i < line.size() && files::IsBlank(line[i])) ++i;
  const std::size_t start = i;
  while (i < line.size() && !files::IsBlank(line[i])) ++i;
  if (i == start) return std::nullopt;
  std::string name = files::Lower(std::string_view(line).substr(start, i - start));
  // For example, `include "Lib/Common.glsl"` gives lib/common.glsl.
  std::erase(name, '"');
  return name;
}

// One expansion: every name is resolved and every file read once, however
// often the sources include it.
class Expansion {
 public:
  bool Expand(const std::string& path, std::string& out) {
    const std::string resolved = Resolve(path);
    const std::string includer = chain_.empty() ? std::string() : chain_.back();
    // An empty resolution is not checked for cycles; it fails below as unreadable.
    if (!resolved.empty() && std::find(chain_.begin(), chain_.end(), resolved) != chain_.end()) {
      log::Warning("Shader include cycle: \"" + includer + "\" includes \"" + resolved +
                   "\", which is already being included.");
      return false;
    }
    // The check runs before the push, so a call sees how many files are open above it; with 33
    // open, the next include is refused.
    if (static_cast<int>(chain_.size()) > kMaxShaderIncludeDepth) {
      log::Warning("Shader includes nested too deeply at \"" + includer + "\".");
      return false;
    }
    const std::vector<std::string>* lines = resolved.empty() ? nullptr : Read(resolved);
    if (!lines) {
      // With an empty chain this is the top file, whose failure the caller reports.
      if (!chain_.empty()) log::Warning("Failed to open shader include \"" + path + "\" named in \"" + includer + "\".");
      return false;
    }

    chain_.push_back(resolved);
    const std::string folder = files::FolderOf(resolved);
    for (const std::string& line : *lines) {
      if (std::optional<std::string> name = IncludeName(line)) {
        // For example, "lib/common.glsl" named in a file of folder "shaders" becomes
        // "shaders/lib/common.glsl".
        if (name->find(':') == std::string::npos && !folder.empty()) *name = folder + "/" + *name;
        // Any failure deeper down aborts the whole expansion; the partial text is discarded by
        // LoadShaderSource.
        if (!Expand(*name, out)) return false;
        out += '\n';
      } else {
        out += line;
        out += '\n';
      }
    }
    chain_.pop_back();
    return true;
  }

 private:
  const std::string& Resolve(const std::string& path) {
    // Both hits and misses are cached, so each distinct name goes through AbstractPath once.
    auto [at, added] = resolved_.try_emplace(path);
    if (added) at->second = paths::AbstractPath(path);
    return at->second;
  }

  // The file's lines, or null when it cannot be read.
  const std::vector<std::string>* Read(const std::string& resolved) {
    auto [at, added] = files_.try_emplace(resolved);
    // An unreadable file stays cached as nullopt and is not retried by later includes.
    if (added) {
      if (Ref<Stream> stream = streams::OpenRead(resolved)) {
        std::optional<std::vector<std::uint8_t>> bytes;
        try {
          bytes = stream->ReadAll();
        } catch (const EngineError&) {
        }
        stream->Close();
        if (bytes) at->second = Lines(*bytes);
      }
    }
    return at->second ? &*at->second : nullptr;
  }

  std::vector<std::string> chain_;
  std::unordered_map<std::string, std::string> resolved_;
  std::unordered_map<std::string, std::optional<std::vector<std::string>>> files_;
};

}  // namespace

std::string ShaderHeader(std::string_view defines, int version) {
  std::string header;
  if (version != 0) header += "#version " + std::to_string(version) + "\n";
  header += defines;
  // For example, defines "#define A 1" get a line feed so that "#define TB_MAX_PASS_SIZE" starts
  // on its own line.
  if (!defines.empty() && defines.back() != '\n') header += '\n';
  header += "#define TB_MAX_PASS_SIZE " + std::to_string(shader_flags::PassSize()) + "\n";
  if (shader_flags::InstancingSupported()) {
    header += "#define TB_INSTANCED\n";
    // TB_SM4 is emitted only together with TB_INSTANCED.
    if (shader_flags::ShaderModel4()) header += "#define TB_SM4 \n";
  }
  return header;
}

std::optional<std::string> LoadShaderSource(std::string_view path) {
  std::string text;
  if (!Expansion().Expand(std::string(path), text)) return std::nullopt;
  return text;
}

}  // namespace engine
