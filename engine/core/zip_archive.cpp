/*
 * Reads ZIP archives through one minizip handle whose current-entry cursor all calls share: Open
 * installs the file opener, ForEachEntry, Locate and GoTo move the cursor, and ReadCurrent reads
 * whatever entry it points at. ReadCurrent must therefore follow a successful positioning call.
 * Plain entries go through minizip's own decompression and CRC check. Encrypted entries are read
 * raw, decrypted by TraditionalCipher in strict byte order, inflated by Inflater with the
 * directory size as a ceiling, and then checked against the size and CRC from the directory.
 */
#include "engine/core/zip_archive.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "engine/core/file_lookup.h"
#include "engine/core/stream.h"

namespace engine {

namespace {

// The header keeps the handle as void*; every minizip call casts it back here.
unzFile H(void* h) { return static_cast<unzFile>(h); }

// minizip's own file functions, but the archive opens as every file does
// (OpenRegularFile): a named pipe or a folder fails instead of blocking.
voidpf ZCALLBACK OpenArchiveFile(voidpf, const void* name, int) {
  // A null name yields no file, so the archive open fails.
  return name ? OpenRegularFile(static_cast<const char*>(name), true, false) : nullptr;
}

// Bits of the entry's general-purpose flag and the compression method codes as the ZIP format
// defines them; kHeaderBytes is the encryption header that precedes the data.
constexpr unsigned long kEncrypted = 0x1;
constexpr unsigned long kDataDescriptor = 0x8;  // the check byte comes from the time
constexpr unsigned long kStrongEncryption = 0x40;
constexpr unsigned long kStored = 0;
constexpr unsigned long kDeflated = 8;
constexpr std::size_t kHeaderBytes = 12;

// The traditional PKWARE stream cipher: three 32-bit keys stirred by every
// plain byte.
class TraditionalCipher {
 public:
  // The keys are stirred by each password byte in order; an empty password leaves them at their
  // starting values.
  explicit TraditionalCipher(const std::string& password) : crc_(get_crc_table()) {
    for (unsigned char c : password) Update(c);
  }
  void Decrypt(std::uint8_t* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      // The keystream byte depends only on k2_, and the recovered plain byte then updates all
      // three keys, so bytes must pass through one cipher object strictly in archive order, header
      // first.
      const std::uint32_t t = (k2_ | 2) & 0xffff;
      data[i] = static_cast<std::uint8_t>(data[i] ^ (((t * (t ^ 1)) >> 8) & 0xff));
      Update(data[i]);
    }
  }

 private:
  // One table-driven CRC-32 step using zlib's table.
  std::uint32_t Crc(std::uint32_t crc, std::uint8_t b) const {
    return static_cast<std::uint32_t>(crc_[(crc ^ b) & 0xff]) ^ (crc >> 8);
  }
  void Update(std::uint8_t b) {
    k0_ = Crc(k0_, b);
    k1_ = (k1_ + (k0_ & 0xff)) * 134775813u + 1;
    k2_ = Crc(k2_, static_cast<std::uint8_t>(k1_ >> 24));
  }

  // Points at zlib's static CRC table; the cipher does not own it.
  const z_crc_t* crc_;
  std::uint32_t k0_ = 0x12345678u, k1_ = 0x23456789u, k2_ = 0x34567890u;
};

// Inflates raw deflate data chunk by chunk, never past `limit` bytes.
class Inflater {
 public:
  // Negative window bits select raw deflate with no zlib wrapper, as ZIP stores it; when init
  // fails, ok_ stays false and every Feed returns false.
  Inflater() { ok_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ok_) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // False on damaged data or output beyond the limit.
  bool Feed(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out, std::uint64_t limit) {
    if (!ok_) return false;
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(n);
    std::uint8_t chunk[65536];
    // Keeps going while input remains or the last chunk came back full, since a full chunk may
    // mean more output is pending; stops for good once the stream end has been seen.
    while (!done_ && (z_.avail_in > 0 || z_.avail_out == 0)) {
      z_.next_out = chunk;
      z_.avail_out = sizeof chunk;
      const int rc = inflate(&z_, Z_NO_FLUSH);
      // Z_BUF_ERROR only means no progress was possible, so it is not treated as damage.
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return false;
      const std::size_t made = sizeof chunk - z_.avail_out;
      // Checked before appending: with a limit of 100, 90 bytes held and 20 just made, Feed fails
      // instead of growing past the limit.
      if (out.size() + made > limit) return false;
      out.insert(out.end(), chunk, chunk + made);
      if (rc == Z_STREAM_END) done_ = true;
      if (rc == Z_BUF_ERROR && made == 0) break;  // needs more input
    }
    return true;
  }
  // ReadEncrypted requires this, so data that ends before the final deflate block counts as
  // damaged.
  bool Done() const { return done_; }

 private:
  z_stream z_{};
  bool ok_ = false;
  bool done_ = false;
};

}  // namespace

ZipArchive::~ZipArchive() { Close(); }

bool ZipArchive::Open(const std::string& path) {
  // Closing first releases any archive already open, so reopening does not leak the old handle.
  Close();
  zlib_filefunc64_def files;
  fill_fopen64_filefunc(&files);
  // Only the open function is replaced; reading, seeking and closing stay minizip's fopen-based
  // ones.
  files.zopen64_file = &OpenArchiveFile;
  handle_ = unzOpen2_64(path.c_str(), &files);
  return handle_ != nullptr;
}

void ZipArchive::Close() {
  if (handle_) unzClose(H(handle_));
  handle_ = nullptr;
}

bool ZipArchive::CurrentName(std::string& name) {
  unz_file_info64 info;
  char buf[512];
  if (unzGetCurrentFileInfo64(H(handle_), &info, buf, sizeof buf, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  // size_filename gives the full length even when the buffer was too small: a 600-byte name fails
  // this test and is fetched again into 601 bytes.
  if (info.size_filename < sizeof buf) {
    name.assign(buf, info.size_filename);
    return true;
  }
  // A long name: ask again with room for all of it.
  std::string big(info.size_filename + 1, '\0');
  if (unzGetCurrentFileInfo64(H(handle_), &info, big.data(), big.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  name.assign(big.data(), info.size_filename);
  return true;
}

// Walks the shared cursor from the first entry. The name buffer is reused, so the view passed to
// fn is valid only during that call. Only UNZ_END_OF_LIST_OF_FILE counts as a full walk; any other
// stop returns false.
bool ZipArchive::ForEachEntry(const std::function<void(std::string_view, EntryPos)>& fn) {
  if (!handle_) return false;
  int rc = unzGoToFirstFile(H(handle_));
  std::string name;
  while (rc == UNZ_OK) {
    unz64_file_pos pos;
    if (!CurrentName(name) || unzGetFilePos64(H(handle_), &pos) != UNZ_OK) return false;
    fn(name, EntryPos{pos.pos_in_zip_directory, pos.num_of_file});
    rc = unzGoToNextFile(H(handle_));
  }
  return rc == UNZ_END_OF_LIST_OF_FILE;
}

bool ZipArchive::GoTo(EntryPos pos, std::string_view wanted) {
  if (!handle_) return false;
  unz64_file_pos p{pos.directoryOffset, pos.number};
  std::string name;
  // Jumping to a stored position is cheap, but the exact, case-sensitive name comparison catches a
  // position that now points at another entry.
  return unzGoToFilePos64(H(handle_), &p) == UNZ_OK && CurrentName(name) && name == wanted;
}

bool ZipArchive::Locate(std::string_view wanted) {
  if (!handle_) return false;
  unz64_file_pos first{};
  bool found = false;
  std::string name;
  // One pass over the whole directory: an exact match returns at once, while the first loose match
  // is remembered. With "A.txt" then "a.txt" and "a.txt" wanted, "A.txt" is remembered, then
  // "a.txt" returns true.
  for (int rc = unzGoToFirstFile(H(handle_)); rc == UNZ_OK; rc = unzGoToNextFile(H(handle_))) {
    if (!CurrentName(name)) return false;
    if (name == wanted) return true;
    if (!found && files::SameName(name, wanted)) found = unzGetFilePos64(H(handle_), &first) == UNZ_OK;
  }
  // No exact match, so the cursor goes back to the first loose match.
  return found && unzGoToFilePos64(H(handle_), &first) == UNZ_OK;
}

bool ZipArchive::ReadCurrent(const std::string* password, std::vector<std::uint8_t>& out, std::string& error) {
  // Cleared at the start and again on failure, so a false result always leaves out empty.
  out.clear();
  if (!handle_) {
    error = "archive is not open";
    return false;
  }
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(H(handle_), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    error = "damaged directory record";
    return false;
  }
  const bool encrypted = (info.flag & kEncrypted) != 0;
  if (encrypted && !password) {
    error = "entry is encrypted and no password is set for the archive";
    return false;
  }
  // The ceiling is 1 GiB, taken from the directory's claimed uncompressed size.
  if (info.uncompressed_size > kMaxEntryBytes) {
    error = "entry is too large";
    return false;
  }
  const std::uint64_t expected = info.uncompressed_size;
  // The claimed size is outside input: grow as data arrives instead of
  // trusting it for the whole allocation.
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expected, 1u << 24)));
  const bool read = encrypted ? ReadEncrypted(info.flag, info.compression_method, info.crc, info.dosDate,
                                              info.compressed_size, expected, *password, out, error)
                              : ReadPlain(expected, out, error);
  if (!read) out.clear();
  return read;
}

bool ZipArchive::ReadPlain(std::uint64_t expected, std::vector<std::uint8_t>& out, std::string& error) {
  if (unzOpenCurrentFile(H(handle_)) != UNZ_OK) {
    error = "unsupported or damaged entry";
    return false;
  }
  std::uint8_t chunk[65536];
  for (;;) {
    const int n = unzReadCurrentFile(H(handle_), chunk, sizeof chunk);
    if (n < 0) {
      unzCloseCurrentFile(H(handle_));
      error = "damaged entry data";
      return false;
    }
    // A chunk that would pass the expected size ends the loop without being kept. With 10 bytes
    // expected and 12 in the entry, the first 12-byte read stops with nothing appended, so the
    // size test below fails.
    if (n == 0 || out.size() + static_cast<std::size_t>(n) > expected) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  const bool sizeOk = out.size() == expected;
  // Closing after the last byte checks the CRC.
  const int closed = unzCloseCurrentFile(H(handle_));
  if (!sizeOk || closed != UNZ_OK) {
    error = "damaged entry data";
    return false;
  }
  return true;
}

// The data of an encrypted entry is read raw (12 bytes of cipher header,
// then the encrypted stored or deflated data), decrypted here, inflated and
// checked against the size and the CRC of the directory.
bool ZipArchive::ReadEncrypted(unsigned long flag, unsigned long method, unsigned long crc, unsigned long dosDate,
                               std::uint64_t compressed, std::uint64_t expected, const std::string& password,
                               std::vector<std::uint8_t>& out, std::string& error) {
  // Only the traditional scheme over stored or deflated data is handled here.
  if ((flag & kStrongEncryption) || (method != kStored && method != kDeflated)) {
    error = "unsupported encryption or compression method";
    return false;
  }
  // A stored entry's data is exactly the 12-byte header plus the plain bytes, so any other
  // compressed size means damage.
  if (compressed < kHeaderBytes || (method == kStored && compressed - kHeaderBytes != expected)) {
    error = "damaged entry data";
    return false;
  }
  int rawMethod = 0, level = 0;
  // The last argument 1 opens the entry raw: minizip neither decompresses nor checks it, so the
  // bytes arrive still encrypted. rawMethod and level are filled but not used.
  if (unzOpenCurrentFile2(H(handle_), &rawMethod, &level, 1) != UNZ_OK) {
    error = "unsupported or damaged entry";
    return false;
  }
  // Closes the entry on every return after this point.
  struct CloseEntry {
    unzFile h;
    ~CloseEntry() { unzCloseCurrentFile(h); }
  } closeEntry{H(handle_)};

  TraditionalCipher cipher(password);
  std::uint8_t header[kHeaderBytes];
  std::size_t got = 0;
  // A read may return fewer bytes than asked for, so the header is gathered until all 12 bytes are
  // in.
  while (got < kHeaderBytes) {
    const int n = unzReadCurrentFile(H(handle_), header + got, static_cast<unsigned>(kHeaderBytes - got));
    if (n <= 0) {
      error = "damaged entry data";
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  cipher.Decrypt(header, kHeaderBytes);
  // Only the last decrypted header byte is compared, with the top byte of the CRC or a byte of the
  // time field. About one wrong password in 256 passes this test, so the final CRC check is still
  // needed.
  const std::uint8_t check = static_cast<std::uint8_t>((flag & kDataDescriptor) ? (dosDate >> 8) : (crc >> 24));
  if (header[kHeaderBytes - 1] != check) {
    error = "wrong password";
    return false;
  }

  Inflater inflater;
  std::uint8_t chunk[65536];
  for (;;) {
    const int n = unzReadCurrentFile(H(handle_), chunk, sizeof chunk);
    if (n < 0) {
      error = "damaged entry data";
      return false;
    }
    if (n == 0) break;
    // Decrypted in place, chunk after chunk; the cipher's keys carry over from the header.
    cipher.Decrypt(chunk, static_cast<std::size_t>(n));
    if (method == kStored) {
      // As in ReadPlain, an overflowing chunk is dropped and the size test below rejects the
      // entry.
      if (out.size() + static_cast<std::size_t>(n) > expected) break;
      out.insert(out.end(), chunk, chunk + n);
    } else if (!inflater.Feed(chunk, static_cast<std::size_t>(n), out, expected)) {
      error = "entry does not decrypt (wrong password?)";
      return false;
    }
  }
  const bool complete = method == kStored || inflater.Done();
  // The CRC covers the fully decrypted and inflated bytes, so it catches a wrong password that
  // slipped past the header check.
  if (!complete || out.size() != expected ||
      ::crc32(0L, out.data(), static_cast<uInt>(out.size())) != crc) {
    error = "entry does not decrypt (wrong password?)";
    return false;
  }
  return true;
}

}  // namespace engine
