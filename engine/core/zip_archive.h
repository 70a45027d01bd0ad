// A ZIP archive opened for reading (minizip): its entry names in archive
// order, finding an entry by name without regard to case, and reading one
// entry whole, decrypted with the traditional PKWARE scheme when it is
// encrypted. Everything read from the archive is checked: sizes against the
// directory, the data against its CRC.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ZipArchive {
 public:
  ZipArchive() = default;
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // Opens the archive at a real file path; false when the file cannot be
  // opened or is no ZIP archive.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

  // Where an entry's record lies in the archive's directory.
  struct EntryPos {
    std::uint64_t directoryOffset = 0;
    std::uint64_t number = 0;
  };

  // Calls fn with the name of every entry, in archive order, as stored, and
  // its position. False when the directory is damaged (the entries before
  // the damage have been passed on).
  bool ForEachEntry(const std::function<void(std::string_view name, EntryPos pos)>& fn);

  // Makes the entry of that name current: names compare without regard to
  // case and with "/" and "\" alike; an exact match wins, else the first
  // match in archive order. Reads the whole directory.
  bool Locate(std::string_view name);

  // Makes the entry at a position current, provided it is still named
  // `name` (the archive may have changed since the position was taken).
  bool GoTo(EntryPos pos, std::string_view name);

  // Reads the current entry whole. An encrypted entry needs a password
  // (null when none is known). False with a reason in `error` when the entry
  // cannot be read, is damaged or does not decrypt.
  bool ReadCurrent(const std::string* password, std::vector<std::uint8_t>& out, std::string& error);

  // An entry whose directory record claims more than this is refused.
  static constexpr std::uint64_t kMaxEntryBytes = std::uint64_t(1) << 30;

 private:
  bool CurrentName(std::string& name);
  bool ReadPlain(std::uint64_t expected, std::vector<std::uint8_t>& out, std::string& error);
  bool ReadEncrypted(unsigned long flag, unsigned long method, unsigned long crc, unsigned long dosDate,
                     std::uint64_t compressed, std::uint64_t expected, const std::string& password,
                     std::vector<std::uint8_t>& out, std::string& error);

  void* handle_ = nullptr;  // unzFile
};

}  // namespace engine
