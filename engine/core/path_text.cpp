/*
 * Implements the path-text helpers as pure string work on a string_view. NameStart finds where the
 * last component begins. ExtensionDot, FolderOf, NameOf and the extension functions all take their
 * cut points from it. Each result is a new string.
 */
#include "engine/core/path_text.h"

#include <algorithm>

namespace engine::files {
namespace {

// The position of the extension's dot in the last component, or npos.
std::size_t ExtensionDot(std::string_view path) {
  const auto dot = path.rfind('.');
  // A dot before NameStart lies in a folder name. For "a.b/c", rfind gives 1 and NameStart gives
  // 4, so there is no extension. For ".lua", both give 0, so the dot counts.
  return dot == std::string_view::npos || dot < NameStart(path) ? std::string_view::npos : dot;
}

}  // namespace

std::string Lower(std::string_view s) {
  std::string out(s);
  // Each byte goes through LowerChar, so no locale is consulted.
  for (char& c : out) c = LowerChar(c);
  return out;
}

std::string Slashes(std::string_view s) {
  std::string out(s);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::size_t NameStart(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string NameOf(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string FolderOf(std::string_view path, PathKind kind) {
  if (kind == PathKind::kSystem) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    // A slash at position 0 keeps the root: "/b" gives "/", not the empty string.
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
  }
  const std::size_t start = NameStart(path);
  // start - 1 drops the separator itself. "/b" has start 1 and so gives "".
  return start == 0 ? std::string() : std::string(path.substr(0, start - 1));
}

std::string ExtensionOf(std::string_view path) {
  const auto dot = ExtensionDot(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string LowerExtension(std::string_view path) { return Lower(ExtensionOf(path)); }

std::string WithoutExtension(std::string_view path) {
  // With npos, substr keeps the whole path.
  return std::string(path.substr(0, ExtensionDot(path)));
}

std::string StemOf(std::string_view path) { return NameOf(WithoutExtension(path)); }

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
  std::string out = WithoutExtension(path);
  // The dot is added even when the path has no extension: "a/" becomes "a/.gmf".
  out += '.';
  out += extension;
  return out;
}

}  // namespace engine::files
