/*
 * Implements the stream classes and the path-based opener. Stream turns the subclass primitives
 * ReadSome, WriteBytes, Size, Pos and Seek into exact typed reads, line reads and counted reads;
 * the base primitives throw, so a subclass supports only what it overrides. MemoryStream reads
 * from either an owned, growable vector or a borrowed read-only span, and its position is one
 * offset into whichever is active. FileStream wraps a stdio FILE opened through OpenRegularFile.
 * streams::Open sends "protocol::rest" paths to incbin or a registered handler, and everything
 * else to the file opener or FileStream.
 */
#include "engine/core/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "engine/core/embedded.h"
#include "engine/core/error.h"
#include "engine/core/path_text.h"

namespace engine {

const ClassInfo& Stream::StaticClass() {
  return DescribeClass<Stream, Object>("TStream", [](auto&) {});
}
const ClassInfo& MemoryStream::StaticClass() {
  return DescribeClass<MemoryStream, Stream>("TMemoryStream", [](auto&) {});
}
const ClassInfo& FileStream::StaticClass() {
  return DescribeClass<FileStream, Stream>("TFileStream", [](auto&) {});
}

// ---- Stream ----

std::size_t Stream::ReadSome(void*, std::size_t) { throw StreamError("Stream is not readable"); }
// These base bodies are the behaviour of any subclass that does not override them, such as a
// read-only stream receiving a write.
void Stream::WriteBytes(const void*, std::size_t) { throw StreamError("Stream is not writable"); }
void Stream::Seek(std::int64_t) { throw StreamError("Stream cannot seek"); }

// ReadSome may return fewer bytes than asked, so this loops. A zero return before n bytes arrive
// is taken as the end of the stream. Example: n 8, returns of 5 then 0 throw after 5 bytes have
// been consumed.
void Stream::Read(void* buffer, std::size_t n) {
  auto* out = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < n) {
    std::size_t r = ReadSome(out + got, n - got);
    if (r == 0) throw StreamError("Unexpected end of stream");
    got += r;
  }
}

// The typed readers copy raw bytes into the value, so values come out in host byte order.
std::uint8_t Stream::ReadByte() {
  std::uint8_t v;
  Read(&v, 1);
  return v;
}
std::uint16_t Stream::ReadShort() {
  std::uint16_t v;
  Read(&v, 2);
  return v;
}
std::int32_t Stream::ReadInt() {
  std::int32_t v;
  Read(&v, 4);
  return v;
}
float Stream::ReadFloat() {
  float v;
  Read(&v, 4);
  return v;
}
double Stream::ReadDouble() {
  double v;
  Read(&v, 8);
  return v;
}

// Checking Remaining first stops a length read from the data from allocating more than the stream
// holds. A stream that reports Size 0 refuses any n above 0.
std::string Stream::ReadString(std::size_t n) {
  if (static_cast<std::int64_t>(n) > Remaining()) throw StreamError("Unexpected end of stream");
  std::string s(n, '\0');
  Read(s.data(), n);
  return s;
}

namespace {

std::string WithoutCR(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

// The default reads one byte per call. Reaching the end yields an empty string, which is the same
// result as an empty line; Eof distinguishes them.
std::string Stream::ReadLine() {
  std::string line;
  char c;
  while (ReadSome(&c, 1) == 1) {
    if (c == '\n') break;
    line.push_back(c);
  }
  return WithoutCR(std::move(line));
}

// Remaining only sizes the reservation. The loop reads 64 KiB chunks until ReadSome returns 0, so
// streams whose Size is unknown still read fully.
std::vector<std::uint8_t> Stream::ReadAll() {
  std::vector<std::uint8_t> out;
  const std::int64_t left = Remaining();
  if (left > 0) out.reserve(static_cast<std::size_t>(left));
  std::uint8_t chunk[65536];
  for (;;) {
    std::size_t r = ReadSome(chunk, sizeof chunk);
    if (r == 0) break;
    out.insert(out.end(), chunk, chunk + r);
  }
  return out;
}

// The product is taken in 64 bits, so it cannot overflow. Example: n 10 with elementSize 12 needs
// 120 remaining bytes. An elementSize of 0 skips the check. A negative Remaining counts as 0.
std::int32_t Stream::ReadCount(std::size_t elementSize) {
  const std::int32_t n = ReadInt();
  if (n < 0) throw StreamError("Negative count in stream");
  if (elementSize && static_cast<std::uint64_t>(n) * elementSize > static_cast<std::uint64_t>(std::max<std::int64_t>(Remaining(), 0)))
    throw StreamError("Count exceeds the stream's remaining bytes");
  return n;
}

void Stream::WriteLine(std::string_view s) {
  WriteBytes(s.data(), s.size());
  WriteBytes("\r\n", 2);
}

// ---- MemoryStream ----

MemoryStream::MemoryStream(std::vector<std::uint8_t> bytes) : owned_(std::move(bytes)) {}

// Only the span is kept, so the borrowed bytes must outlive the stream. Writes are refused.
MemoryStream::MemoryStream(std::span<const std::byte> borrowed) : borrowed_view_(borrowed), borrowed_(true) {}

std::span<const std::uint8_t> MemoryStream::View() const {
  if (borrowed_)
    return {reinterpret_cast<const std::uint8_t*>(borrowed_view_.data()), borrowed_view_.size()};
  return owned_;
}

// Example: size 10, pos_ 8, n 5 gives r = 2 and pos_ 10. Any pos_ at or past the end gives 0.
std::size_t MemoryStream::ReadSome(void* buffer, std::size_t n) {
  auto v = View();
  std::size_t r = pos_ < v.size() ? std::min(n, v.size() - pos_) : 0;
  if (r) std::memcpy(buffer, v.data() + pos_, r);
  pos_ += r;
  return r;
}

// The text readers read line by line: a line is found with one search, not
// a call per byte.
std::string MemoryStream::ReadLine() {
  const auto v = View();
  if (pos_ >= v.size()) return std::string();
  const auto* start = v.data() + pos_;
  const std::size_t left = v.size() - pos_;
  const auto* lf = static_cast<const std::uint8_t*>(std::memchr(start, '\n', left));
  const std::size_t length = lf ? static_cast<std::size_t>(lf - start) : left;
  // The LF is consumed but left out of the line. Without an LF, the rest of the data is the line.
  // Example: "ab\r\ncd" returns "ab" and moves pos_ to 4.
  pos_ += lf ? length + 1 : length;
  return WithoutCR(std::string(reinterpret_cast<const char*>(start), length));
}

// Writing past the end grows the buffer; any gap is zero-filled. Example: size 6, pos_ 4, n 5
// resizes to 9 and overwrites bytes 4 and 5.
void MemoryStream::WriteBytes(const void* data, std::size_t n) {
  if (borrowed_) throw StreamError("Stream is not writable");
  if (pos_ + n > owned_.size()) owned_.resize(pos_ + n);
  if (n) std::memcpy(owned_.data() + pos_, data, n);
  pos_ += n;
}

// Clamped to [0, Size]: Seek(-3) gives 0, and Seek(100) on 10 bytes gives 10.
void MemoryStream::Seek(std::int64_t pos) {
  pos_ = static_cast<std::size_t>(std::clamp<std::int64_t>(pos, 0, Size()));
}

// ---- FileStream ----

FileStream::~FileStream() { Close(); }

// Write-only adds O_CREAT. Read plus write has no O_CREAT, so the file must already exist.
std::FILE* OpenRegularFile(const std::string& path, bool read, bool write, std::int64_t* size) {
  // Opened without blocking: opening a named pipe waits for the other end
  // for ever otherwise. Only a regular file is kept (folders, devices and
  // pipes are no files to load from or save to), and only then does a write
  // truncate it.
  const int access = write ? (read ? O_RDWR : O_WRONLY | O_CREAT) : O_RDONLY;
  const int fd = ::open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // Failures of fstat are also reported as EISDIR.
    errno = EISDIR;
    return nullptr;
  }
  std::FILE* f = nullptr;
  // Blocking is restored so later reads wait normally. Only write-only truncates, and only after
  // the regular-file check.
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 && !(write && !read && ::ftruncate(fd, 0) != 0))
    f = ::fdopen(fd, write ? (read ? "r+b" : "wb") : "rb");
  if (!f) {
    // close may change errno, so the cause of the first failure is saved and restored.
    const int why = errno;
    ::close(fd);
    errno = why;
    return nullptr;
  }
  // Write-only reports 0 because the file was just truncated.
  if (size) *size = write && !read ? 0 : static_cast<std::int64_t>(st.st_size);
  return f;
}

Ref<FileStream> FileStream::Open(const std::string& path, bool read, bool write) {
  std::int64_t size = 0;
  std::FILE* f = OpenRegularFile(path, read, write, &size);
  if (!f) return nullptr;
  auto s = New<FileStream>();
  s->file_ = f;
  s->path_ = path;
  s->read_ = read;
  s->write_ = write;
  // A file opened only for reading keeps its size; asking again would cost
  // a seek that throws away the read buffer.
  if (!write) s->size_ = size;
  return s;
}

// fread returns short at the end of the file or on an error. ReadSome's callers treat 0 as the
// end.
std::size_t FileStream::ReadSome(void* buffer, std::size_t n) {
  if (!file_ || !read_) throw StreamError("Stream is not readable");
  return std::fread(buffer, 1, n, file_);
}

// The FILE is locked once and read with unlocked getc, instead of taking the lock on every
// character.
std::string FileStream::ReadLine() {
  if (!file_ || !read_) throw StreamError("Stream is not readable");
  std::string line;
  int c;
  flockfile(file_);
  while ((c = getc_unlocked(file_)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  funlockfile(file_);
  return WithoutCR(std::move(line));
}

void FileStream::WriteBytes(const void* data, std::size_t n) {
  if (!file_ || !write_) throw StreamError("Stream is not writable");
  if (std::fwrite(data, 1, n, file_) != n) throw StreamError("Failed to write to \"" + path_ + "\"");
}

// Without the cached size, this seeks to the end and back to measure.
std::int64_t FileStream::Size() const {
  if (!file_) return 0;
  if (size_ >= 0) return size_;
  const off_t here = ::ftello(file_);
  ::fseeko(file_, 0, SEEK_END);
  const off_t end = ::ftello(file_);
  ::fseeko(file_, here, SEEK_SET);
  return end;
}

std::int64_t FileStream::Pos() const { return file_ ? static_cast<std::int64_t>(::ftello(file_)) : 0; }

// The upper clamp applies only when the size is cached (read-only files). Writers can seek past
// the end.
void FileStream::Seek(std::int64_t pos) {
  if (!file_) return;
  pos = std::max<std::int64_t>(pos, 0);
  if (size_ >= 0) pos = std::min(pos, size_);
  ::fseeko(file_, static_cast<off_t>(pos), SEEK_SET);
}

void FileStream::Flush() {
  if (file_) std::fflush(file_);
}

// Nulling the FILE makes a repeat Close, and the destructor after an explicit Close, skip fclose.
void FileStream::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

// ---- opening by path ----

namespace streams {
namespace {

struct StreamRegistry {
  std::map<std::string, OpenFn> protocols;
  FileOpenFn fileOpener = nullptr;
};
StreamRegistry& R() {
  static auto* r = new StreamRegistry;
  return *r;
}

// The embedded name is everything after the first "::". Example: "incbin::data/a.png" looks up
// "data/a.png". Writing always fails.
Ref<Stream> OpenIncbin(std::string_view path, bool write) {
  if (write) return nullptr;
  bool found = false;
  auto bytes = embedded::Find(path.substr(path.find("::") + 2), &found);
  if (!found) return nullptr;
  return New<MemoryStream>(bytes);
}

// The protocol before the first "::" is lowercased: "Zip::x" matches "zip". "incbin" is tested
// before the registry. An unknown protocol falls through, and the whole path, "::" included, is
// opened as a file, read-only or write-only.
Ref<Stream> Open(std::string_view path, bool write) {
  auto sep = path.find("::");
  if (sep != std::string_view::npos) {
    std::string protocol = files::Lower(path.substr(0, sep));
    if (protocol == "incbin") return OpenIncbin(path, write);
    auto it = R().protocols.find(protocol);
    if (it != R().protocols.end()) return it->second(path, write);
  }
  std::string file(path);
  if (R().fileOpener) return R().fileOpener(file, write);
  return FileStream::Open(file, !write, write);
}

}  // namespace

Ref<Stream> OpenRead(std::string_view path) { return Open(path, false); }
Ref<Stream> OpenWrite(std::string_view path) { return Open(path, true); }

// Keys are lowercased to match Open's lookup. Registering the same protocol again replaces its
// handler.
void RegisterProtocol(std::string_view protocol, OpenFn open) { R().protocols[files::Lower(protocol)] = open; }
void SetFileOpener(FileOpenFn open) { R().fileOpener = open; }

}  // namespace streams
}  // namespace engine
