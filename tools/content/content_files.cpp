/*
 * Shared helpers of the content generators: text to bytes, little-endian appends, a name-keyed
 * file set and a seed taken from a name. FileSet keeps two maps: files_ by exact name, used by
 * Has, Get and the listing, and lower_ from the lower-cased name to the spelling first added. Add
 * checks lower_ first, so a clash in case only is refused with both spellings named.
 */
#include "tools/content/content_files.h"

#include <stdexcept>

#include "engine/core/path_text.h"

namespace content {

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

void PutU16(Bytes& out, std::uint16_t v) {
  // Low byte first: 0x1234 appends 0x34, then 0x12.
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}


void FileSet::Add(const std::string& name, Bytes bytes) {
  // rfind takes the last dot, so "a.b.c" passes, while ".mat" (dot at 0) and "a." (nothing after
  // the dot) are refused.
  const auto dot = name.rfind('.');
  if (name.empty() || name.find_first_of("/\\:") != std::string::npos || dot == std::string::npos || dot == 0 ||
      dot + 1 == name.size())
    throw std::runtime_error("not a bare file name with an extension: \"" + name + "\"");
  const std::string key = engine::files::Lower(name);
  if (auto it = lower_.find(key); it != lower_.end())
    throw std::runtime_error("\"" + name + "\" is made twice (as \"" + it->second + "\")");
  lower_.emplace(key, name);
  files_.emplace(name, std::move(bytes));
}

bool FileSet::Has(const std::string& name) const { return files_.count(name) != 0; }

const Bytes& FileSet::Get(const std::string& name) const {
  auto it = files_.find(name);
  if (it == files_.end()) throw std::runtime_error("no file \"" + name + "\" was made");
  return it->second;
}

std::uint64_t SeedOf(std::string_view name) {
  // FNV-1a: stable across runs and machines.
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : name) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

}  // namespace content
