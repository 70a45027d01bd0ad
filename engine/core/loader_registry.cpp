/*
 * Lower-cases text byte by byte with std::tolower and takes a path's extension after its last dot,
 * giving empty when there is no dot or when that dot lies in a folder name.
 */
#include "engine/core/loader_registry.h"

#include <cctype>

namespace engine {

std::string LowerText(std::string_view text) {
  std::string r(text);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

std::string LowerExtension(std::string_view path) {
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view ext = path.substr(dot + 1);
  // Example: "models.v2/box" has its last dot inside the folder name, so the text after it holds a
  // "/" and the result is empty.
  if (ext.find_first_of("/\\") != std::string_view::npos) return {};
  return LowerText(ext);
}

}  // namespace engine
