/*
 * Builds a whole ZIP archive in memory. Each entry is checksummed, deflated or stored, and
 * optionally sealed with PkwareCipher, then written as a local header followed by its body. The
 * header values are kept in a Written record so the central directory can repeat them after all
 * bodies, with the local header's offset. The end record then points back at that directory.
 */
#include "tools/content/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace content {
namespace {

// The signatures that open the ZIP local header, central directory header and end-of-directory
// record.
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndRecord = 0x06054b50;
constexpr std::uint16_t kVersion = 20;  // 2.0: deflate and traditional encryption
constexpr std::uint16_t kEncrypted = 0x1;
constexpr std::uint16_t kStored = 0, kDeflated = 8;
constexpr std::size_t kCipherHeaderBytes = 12;

// One bitwise step of the reflected CRC-32 with no initial or final inversion, as the cipher's key
// update needs. `0u - (crc & 1u)` is all ones only when the low bit is set, so the polynomial is
// XORed in only then.
std::uint32_t Crc32Byte(std::uint32_t crc, std::uint8_t b) {
  crc ^= b;
  for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  return crc;
}

// Raw deflate (no zlib header), as ZIP stores it.
Bytes Deflate(const Bytes& data, int level) {
  // Negative window bits give raw deflate. The output buffer is deflateBound plus slack, so one
  // Z_FINISH call must reach Z_STREAM_END; any other result means the data was not fully written.
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib did not start");
  Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  const std::size_t size = z.total_out;
  // The stream is freed before the result is checked, so a throw leaks nothing.
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("zlib could not deflate an entry");
  out.resize(size);
  return out;
}

// An entry's header values, kept so the central directory repeats exactly what its local header
// said; `offset` is where that local header starts.
struct Written {
  std::string name;
  std::uint16_t flags = 0, method = 0;
  std::uint32_t crc = 0, compressed = 0, size = 0, offset = 0;
};

// The run of fields shared by local and central headers, so both carry identical flags, method,
// time, CRC and sizes.
void PutHeaderFields(Bytes& out, const Written& w) {
  PutU16(out, w.flags);
  PutU16(out, w.method);
  PutU16(out, kZipDosTime);
  PutU16(out, kZipDosDate);
  PutU32(out, w.crc);
  PutU32(out, w.compressed);
  PutU32(out, w.size);
  PutU16(out, static_cast<std::uint16_t>(w.name.size()));
  PutU16(out, 0);  // no extra field
}

// ZIP headers hold 32-bit sizes and offsets; anything larger throws rather than wrapping.
std::uint32_t Checked32(std::size_t v) {
  if (v > std::numeric_limits<std::uint32_t>::max()) throw std::runtime_error("archive too large");
  return static_cast<std::uint32_t>(v);
}

}  // namespace

// The three fixed start keys are advanced by each password byte in turn.
PkwareCipher::PkwareCipher(const std::string& password) : keys_{0x12345678u, 0x23456789u, 0x34567890u} {
  for (unsigned char c : password) Update(c);
}

// The keystream byte comes only from the low 16 bits of key 2, with bit 1 forced on.
std::uint8_t PkwareCipher::KeyByte() const {
  const std::uint32_t t = (keys_[2] | 2u) & 0xFFFFu;
  return static_cast<std::uint8_t>((t * (t ^ 1u)) >> 8);
}

// The keys advance on the plaintext byte.
void PkwareCipher::Update(std::uint8_t plain) {
  keys_[0] = Crc32Byte(keys_[0], plain);
  keys_[1] = (keys_[1] + (keys_[0] & 0xFFu)) * 134775813u + 1u;
  keys_[2] = Crc32Byte(keys_[2], static_cast<std::uint8_t>(keys_[1] >> 24));
}

std::uint8_t PkwareCipher::Encrypt(std::uint8_t plain) {
  const std::uint8_t c = plain ^ KeyByte();
  Update(plain);
  return c;
}

// Feeds the recovered plain byte to Update, so decryption stays in step with Encrypt's key
// sequence.
std::uint8_t PkwareCipher::Decrypt(std::uint8_t cipher) {
  const std::uint8_t p = cipher ^ KeyByte();
  Update(p);
  return p;
}

Bytes WriteZip(std::vector<ZipEntry> entries, const ZipOptions& options) {
  // Sorting by name makes the output order repeatable and puts duplicates side by side, so
  // comparing with the previous entry finds them: "b", "a", "a" sorts to "a", "a", "b" and throws
  // at the second "a".
  std::sort(entries.begin(), entries.end(), [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name.empty() || entries[i].name.size() > 0xFFFF)
      throw std::runtime_error("an archive entry needs a name of 1 to 65535 bytes");
    if (i > 0 && entries[i].name == entries[i - 1].name)
      throw std::runtime_error("archive entry \"" + entries[i].name + "\" given twice");
  }
  // The end record counts entries in 16-bit fields.
  if (entries.size() > 0xFFFF) throw std::runtime_error("too many archive entries");

  Bytes out;
  std::vector<Written> written;
  for (const ZipEntry& e : entries) {
    Written w;
    w.name = e.name;
    w.size = Checked32(e.data.size());
    // The CRC is of the uncompressed data, whatever method is chosen.
    w.crc = static_cast<std::uint32_t>(crc32(0L, e.data.data(), static_cast<uInt>(e.data.size())));
    Bytes body = Deflate(e.data, options.level);
    w.method = kDeflated;
    // A body that deflate does not shrink is stored as is: a 10-byte entry deflating to 12 bytes
    // is written as its 10 bytes, method 0.
    if (body.size() >= e.data.size()) {
      body = e.data;
      w.method = kStored;
    }
    if (!options.password.empty()) {
      w.flags |= kEncrypted;
      // A fresh cipher per entry, because each key stream starts anew from the password.
      PkwareCipher cipher(options.password);
      // Mixing the entry name into the seed gives each entry different header bytes while keeping
      // the archive repeatable.
      Random random(options.seed ^ SeedOf(e.name));
      Bytes sealed(kCipherHeaderBytes + body.size());
      for (std::size_t i = 0; i + 1 < kCipherHeaderBytes; ++i) sealed[i] = static_cast<std::uint8_t>(random.Next());
      // The last header byte lets a reader check the password: the CRC's
      // high byte (no data descriptor follows the entry).
      sealed[kCipherHeaderBytes - 1] = static_cast<std::uint8_t>(w.crc >> 24);
      std::copy(body.begin(), body.end(), sealed.begin() + kCipherHeaderBytes);
      // Header and body are encrypted as one stream, header first, so a reader that decrypts the
      // 12 header bytes has its keys ready for the body.
      for (std::uint8_t& b : sealed) b = cipher.Encrypt(b);
      body = std::move(sealed);
    }
    // The stored compressed size includes the 12-byte cipher header.
    w.compressed = Checked32(body.size());
    // Taken before the local header is appended, so it points at the header's signature.
    w.offset = Checked32(out.size());
    PutU32(out, kLocalHeader);
    PutU16(out, kVersion);
    PutHeaderFields(out, w);
    out.insert(out.end(), w.name.begin(), w.name.end());
    out.insert(out.end(), body.begin(), body.end());
    written.push_back(std::move(w));
  }

  const std::uint32_t directoryStart = Checked32(out.size());
  for (const Written& w : written) {
    PutU32(out, kCentralHeader);
    PutU16(out, kVersion);  // made by: MS-DOS attributes, version 2.0
    PutU16(out, kVersion);
    PutHeaderFields(out, w);
    PutU16(out, 0);  // comment length
    PutU16(out, 0);  // disk
    PutU16(out, 0);  // internal attributes
    PutU32(out, 0);  // external attributes
    PutU32(out, w.offset);
    out.insert(out.end(), w.name.begin(), w.name.end());
  }
  const std::uint32_t directorySize = Checked32(out.size() - directoryStart);
  PutU32(out, kEndRecord);
  // Disk numbers are zero: the archive is a single part.
  PutU16(out, 0);
  PutU16(out, 0);
  // Entries on this disk, then entries in total; both are the same count.
  PutU16(out, static_cast<std::uint16_t>(written.size()));
  PutU16(out, static_cast<std::uint16_t>(written.size()));
  PutU32(out, directorySize);
  PutU32(out, directoryStart);
  PutU16(out, 0);  // no comment
  return out;
}

}  // namespace content
