// TLuaStream: a byte stream handed to scripts. It forwards to the stream in
// its `stream` field; scripts read and write little-endian values through it
// (the scene reader gives each entity's user data to its class script's Load
// hook this way).
#pragma once

#include "engine/core/stream.h"

namespace engine::script {

//@lua class
class TLuaStream : public Stream {
  ENGINE_CLASS(TLuaStream)
 public:
  TLuaStream() = default;
  explicit TLuaStream(Ref<Stream> s) : stream(std::move(s)) {}

  //@lua field
  Ref<Stream> stream;  // null until set

  // Scripts read and write through the stream's own little-endian readers.
  //@lua float ReadFloat()
  //@lua int ReadInt()
  //@lua int ReadByte()
  //@lua int ReadShort()
  //@lua void WriteInt(int value)
  //@lua void WriteByte(int value)
  //@lua void WriteShort(int value)
  //@lua void WriteFloat(float value)
  //@lua void WriteLine(string text)

  // Raw transfers, forwarded. Without a stream they raise StreamError.
  std::size_t ReadSome(void* buffer, std::size_t n) override;
  void WriteBytes(const void* data, std::size_t n) override;
  std::int64_t Size() const override { return stream ? stream->Size() : 0; }
  std::int64_t Pos() const override { return stream ? stream->Pos() : 0; }
  void Seek(std::int64_t pos) override;
  bool Readable() const override { return stream && stream->Readable(); }
  bool Writable() const override { return stream && stream->Writable(); }

 private:
  Stream& Target() const;
};

}  // namespace engine::script
