// Files compiled into the library, opened as "incbin::" + name.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace engine::embedded {

// Registers bytes under a name (exact, case kept); a later entry of the same
// name replaces the earlier one.
void Register(std::string_view name, const void* data, std::size_t size);
// The bytes of a registered file, or an empty span with found = false.
std::span<const std::byte> Find(std::string_view name, bool* found = nullptr);

// Registers the files the build compiled into the library: the default font
// ("Arial9.ini", "Arial9.dds") and the light pass's "noise.dds". Their source
// is written at build time (tools/embedded); the core start-up calls this.
void RegisterBuiltIn();

// 1 when the first n bytes of a and b are equal, 0 at the first difference.
int CompareBytes(const void* a, const void* b, std::size_t n);

}  // namespace engine::embedded
