// Writing ZIP archives the engine reads as ".pak" files: every entry
// deflated (or stored when deflating does not make it smaller) and, with a
// password, encrypted with the traditional PKWARE scheme.
//
// The output depends on nothing but the entries, the password and the seed:
// entries are written in byte order of their names, every entry carries the
// same fixed date and time, the compression level is fixed, and the twelve
// random bytes that start each encrypted entry come from a generator seeded
// with the seed and the entry's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/content_files.h"

namespace content {

struct ZipEntry {
  std::string name;  // stored as given, "/" for folders
  Bytes data;
};

struct ZipOptions {
  std::string password;  // empty: entries are not encrypted
  std::uint64_t seed = 0;
  int level = 9;  // zlib's compression level
};

// The date and time every entry carries: 1 January 2024, 00:00:00, in the
// MS-DOS form of the ZIP headers.
inline constexpr std::uint16_t kZipDosDate = ((2024 - 1980) << 9) | (1 << 5) | 1;
inline constexpr std::uint16_t kZipDosTime = 0;

// The archive's bytes. Throws std::runtime_error for an empty or repeated
// name, or an entry too large for a ZIP without its 64-bit extension.
Bytes WriteZip(std::vector<ZipEntry> entries, const ZipOptions& options);

// The traditional PKWARE stream cipher: the three keys made from the
// password, then each byte encrypted and fed back.
class PkwareCipher {
 public:
  explicit PkwareCipher(const std::string& password);
  std::uint8_t Encrypt(std::uint8_t plain);
  std::uint8_t Decrypt(std::uint8_t cipher);

 private:
  std::uint8_t KeyByte() const;
  void Update(std::uint8_t plain);
  std::uint32_t keys_[3];
};

}  // namespace content
