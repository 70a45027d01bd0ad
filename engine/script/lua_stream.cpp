/*
 * Forwards TLuaStream's raw transfers to the stream in its field; Target checks that the field is
 * set and that the chain of script streams does not loop.
 */
#include "engine/script/lua_stream.h"

#include "engine/core/error.h"

namespace engine::script {
const ClassInfo& TLuaStream::StaticClass() {
  return DescribeClass<TLuaStream, Stream>("TLuaStream");
}

Stream& TLuaStream::Target() const {
  if (!stream) throw StreamError("TLuaStream has no stream");
  // Scripts can set the field, so a chain of script streams may loop.
  int hops = 0;
  // Follows links while they are TLuaStreams; meeting this stream again or passing 64 links raises
  // StreamError before any forwarding starts.
  for (const Stream* s = stream.get(); s && s->IsA(StaticClass()); s = static_cast<const TLuaStream*>(s)->stream.get())
    if (s == this || ++hops > 64) throw StreamError("TLuaStream forwards to itself");
  return *stream;
}

std::size_t TLuaStream::ReadSome(void* buffer, std::size_t n) { return Target().ReadSome(buffer, n); }
void TLuaStream::WriteBytes(const void* data, std::size_t n) { Target().WriteBytes(data, n); }
void TLuaStream::Seek(std::int64_t pos) { Target().Seek(pos); }

}  // namespace engine::script
