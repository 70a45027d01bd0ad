/*
 * Keeps embedded files in a process-wide map from name to a byte span; the span points at the
 * caller's bytes, so they must stay alive while registered.
 */
#include "engine/core/embedded.h"

#include <cstring>
#include <map>
#include <string>

namespace engine::embedded {
namespace {
// std::less<> lets Find search by string_view without building a std::string.
std::map<std::string, std::span<const std::byte>, std::less<>>& Files() {
  static auto* m = new std::map<std::string, std::span<const std::byte>, std::less<>>;
  return *m;
}
}  // namespace

void Register(std::string_view name, const void* data, std::size_t size) {
  Files()[std::string(name)] = {static_cast<const std::byte*>(data), size};
}

std::span<const std::byte> Find(std::string_view name, bool* found) {
  auto it = Files().find(name);
  if (found) *found = it != Files().end();
  return it == Files().end() ? std::span<const std::byte>() : it->second;
}

int CompareBytes(const void* a, const void* b, std::size_t n) {
  return std::memcmp(a, b, n) == 0 ? 1 : 0;
}

}  // namespace engine::embedded
