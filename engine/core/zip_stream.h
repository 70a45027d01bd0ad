// Entries of ZIP archives as read-only streams, and the archive passwords.
//
// An entry is read whole when it is opened, so that a damaged entry or a
// wrong password fails at the open (no stream) instead of half-way through
// a load. Paths take the form "zip::" + archive path + "//" + entry name;
// archive and entry are found without regard to case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/stream.h"

namespace engine {

class ZipStream : public MemoryStream {
  ENGINE_CLASS(ZipStream)
 public:
  ZipStream() = default;
  ZipStream(std::vector<std::uint8_t> bytes, std::string archive, std::string entry);

  // Opens one entry of an archive, decrypted with the archive's password
  // when it is encrypted. Null when the archive or the entry is missing; a
  // warning is logged when the entry exists but cannot be read.
  static Ref<ZipStream> Open(std::string_view archivePath, std::string_view entry);

  void WriteBytes(const void* data, std::size_t n) override;
  bool Writable() const override { return false; }

  // The archive's real path and the entry name that was asked for.
  const std::string& Archive() const { return archive_; }
  const std::string& Entry() const { return entry_; }

 private:
  std::string archive_;
  std::string entry_;
};

namespace zip {

// The key of an archive in the password store: the path made absolute,
// "/" separators, lower case.
std::string CanonicalArchivePath(std::string_view archivePath);

// Stores the password for an archive (replacing an earlier one); it is used
// by every later open of an entry of that archive. Passwords are never
// logged.
void SetPassword(std::string_view archivePath, std::string_view password);

// Splits "zip::" + archive + "//" + entry ("\" read as "/"); false when
// either part is missing.
bool SplitUrl(std::string_view url, std::string& archive, std::string& entry);

// The stream layer's handler of the "zip" protocol: read-only.
Ref<Stream> OpenUrl(std::string_view url, bool write);

}  // namespace zip
}  // namespace engine
