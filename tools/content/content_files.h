// The files the content tool makes, by name, and the small helpers every
// generator shares: byte buffers, little-endian writing and the seeded
// random generator that keeps every build's output the same.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/embedded/split_mix.h"

namespace content {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view text);

// Appends little-endian values.
void PutU16(Bytes& out, std::uint16_t v);
void PutU32(Bytes& out, std::uint32_t v);

// The set of files going into the archive, kept in name order. The engine
// finds them by bare name without regard to case, so two names that differ
// only in case are refused, as are names with folders.
class FileSet {
 public:
  // Throws std::runtime_error for a name already there (in any case) or a
  // name that is not a bare file name with an extension.
  void Add(const std::string& name, Bytes bytes);
  void Add(const std::string& name, std::string_view text) { Add(name, ToBytes(text)); }

  const std::map<std::string, Bytes>& Files() const { return files_; }
  bool Has(const std::string& name) const;
  const Bytes& Get(const std::string& name) const;

 private:
  std::map<std::string, Bytes> files_;
  std::map<std::string, std::string> lower_;  // lower-case name -> name
};

// The generator of fixed sequences. Every generator takes its own seed, so
// adding a file never changes another file's bytes.
using Random = embedgen::SplitMix64;
// A seed from a text, so that each generator names its own.
std::uint64_t SeedOf(std::string_view name);

}  // namespace content
