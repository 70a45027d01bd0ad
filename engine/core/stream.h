// Byte streams: one read/write abstraction over files, memory, archive
// entries and embedded files. Reads of outside bytes are checked: a short
// read raises StreamError instead of reading past the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/class_registry.h"

namespace engine {

class Stream : public Object {
  ENGINE_CLASS(Stream)
 public:
  // Reads up to n bytes; fewer only at the end of the stream.
  virtual std::size_t ReadSome(void* buffer, std::size_t n);
  // Writes n bytes or raises StreamError.
  virtual void WriteBytes(const void* data, std::size_t n);
  virtual std::int64_t Size() const { return 0; }
  virtual std::int64_t Pos() const { return 0; }
  // Moves to an absolute position (clamped to 0..Size for readers).
  virtual void Seek(std::int64_t pos);
  virtual void Flush() {}
  virtual void Close() {}
  virtual bool Readable() const { return false; }
  virtual bool Writable() const { return false; }

  bool Eof() const { return Pos() >= Size(); }
  std::int64_t Remaining() const { return Size() - Pos(); }

  // Exact reads: StreamError when fewer bytes remain.
  void Read(void* buffer, std::size_t n);
  std::uint8_t ReadByte();
  std::uint16_t ReadShort();
  std::int32_t ReadInt();
  float ReadFloat();
  double ReadDouble();
  // n bytes as a string.
  std::string ReadString(std::size_t n);
  // Up to and without the next LF (a CR before it is dropped).
  virtual std::string ReadLine();
  // Everything from here to the end.
  std::vector<std::uint8_t> ReadAll();
  // A count read from the stream, checked against what remains when each
  // element takes at least elementSize bytes.
  std::int32_t ReadCount(std::size_t elementSize);

  void Write(const void* data, std::size_t n) { WriteBytes(data, n); }
  void WriteByte(std::uint8_t v) { WriteBytes(&v, 1); }
  void WriteShort(std::uint16_t v) { WriteBytes(&v, 2); }
  void WriteInt(std::int32_t v) { WriteBytes(&v, 4); }
  void WriteFloat(float v) { WriteBytes(&v, 4); }
  void WriteDouble(double v) { WriteBytes(&v, 8); }
  void WriteString(std::string_view s) { WriteBytes(s.data(), s.size()); }
  // The text followed by CR LF.
  void WriteLine(std::string_view s);
};

// A stream over bytes in memory: read-only over borrowed bytes, or a
// growable buffer that can be read and written.
class MemoryStream : public Stream {
  ENGINE_CLASS(MemoryStream)
 public:
  MemoryStream() = default;                            // empty, writable
  explicit MemoryStream(std::vector<std::uint8_t> bytes);  // owned, writable
  explicit MemoryStream(std::span<const std::byte> borrowed);  // read-only

  std::size_t ReadSome(void* buffer, std::size_t n) override;
  std::string ReadLine() override;
  void WriteBytes(const void* data, std::size_t n) override;
  std::int64_t Size() const override { return static_cast<std::int64_t>(View().size()); }
  std::int64_t Pos() const override { return static_cast<std::int64_t>(pos_); }
  void Seek(std::int64_t pos) override;
  bool Readable() const override { return true; }
  bool Writable() const override { return !borrowed_; }

  std::span<const std::uint8_t> View() const;
  const std::vector<std::uint8_t>& Bytes() const { return owned_; }

 private:
  std::vector<std::uint8_t> owned_;
  std::span<const std::byte> borrowed_view_;
  bool borrowed_ = false;
  std::size_t pos_ = 0;
};

// Opens a file by its exact name as std::fopen would with "rb", "wb" or
// "r+b", but only a regular file: anything else (a folder, a device, a named
// pipe, which would block the open) fails at once with errno EISDIR, and is
// never truncated. `size` (optional) receives the size when it opened. The
// stream layer and the archive reader open every file they read here.
std::FILE* OpenRegularFile(const std::string& path, bool read, bool write, std::int64_t* size = nullptr);

// A stream over a file of the file system.
class FileStream : public Stream {
  ENGINE_CLASS(FileStream)
 public:
  FileStream() = default;
  ~FileStream() override;
  // Opens a file by its exact name (see streams::OpenRead for lookups that
  // ignore case): for writing it is created or truncated. Only regular files
  // open. Null when it cannot be opened, with errno telling why.
  static Ref<FileStream> Open(const std::string& path, bool read, bool write);

  std::size_t ReadSome(void* buffer, std::size_t n) override;
  std::string ReadLine() override;
  void WriteBytes(const void* data, std::size_t n) override;
  std::int64_t Size() const override;
  std::int64_t Pos() const override;
  void Seek(std::int64_t pos) override;
  void Flush() override;
  void Close() override;
  bool Readable() const override { return read_ && file_; }
  bool Writable() const override { return write_ && file_; }
  const std::string& Path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  bool read_ = false, write_ = false;
  std::int64_t size_ = -1;  // fixed size of a file opened only for reading
};

namespace streams {

// Opens a stream for a path: "incbin::" names and any protocol registered
// with RegisterProtocol (the core module registers "abstract" and "zip"),
// else a plain file path through the file opener. Null when it cannot open.
Ref<Stream> OpenRead(std::string_view path);
Ref<Stream> OpenWrite(std::string_view path);

// A handler for paths of the form protocol + "::" + rest (protocol compared
// without regard to case). Handlers return null when they cannot open.
using OpenFn = Ref<Stream> (*)(std::string_view fullPath, bool write);
void RegisterProtocol(std::string_view protocol, OpenFn open);

// Opens a plain file path; platform handlers may add case-insensitive
// lookup (see SetFileOpener).
using FileOpenFn = Ref<Stream> (*)(const std::string& path, bool write);
void SetFileOpener(FileOpenFn open);

}  // namespace streams
}  // namespace engine
