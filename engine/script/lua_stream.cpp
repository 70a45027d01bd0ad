#include "engine/script/lua_stream.h"

#include <cmath>

#include "engine/core/error.h"

namespace engine::script {
namespace {
TLuaStream* Self(void* self) { return ClassBuilder<TLuaStream>::Self(self); }
// The low bits of a script number's integer part.
std::int64_t Whole(double d) {
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return 0;
  return static_cast<std::int64_t>(d);
}
}  // namespace

const ClassInfo& TLuaStream::StaticClass() {
  return DescribeClass<TLuaStream, Stream>("TLuaStream", [](auto& b) {
    b.template Field<&TLuaStream::stream>("stream");
    b.Method("ReadFloat", [](void* self, MethodCall& c) { c.ReturnNumber(Self(self)->ReadFloat()); });
    b.Method("ReadInt", [](void* self, MethodCall& c) { c.ReturnNumber(Self(self)->ReadInt()); });
    b.Method("ReadByte", [](void* self, MethodCall& c) { c.ReturnNumber(Self(self)->ReadByte()); });
    b.Method("ReadShort", [](void* self, MethodCall& c) { c.ReturnNumber(Self(self)->ReadShort()); });
    b.Method("WriteInt", [](void* self, MethodCall& c) {
      Self(self)->WriteInt(static_cast<std::int32_t>(Whole(c.NumberArg(0))));
    });
    b.Method("WriteByte", [](void* self, MethodCall& c) {
      Self(self)->WriteByte(static_cast<std::uint8_t>(Whole(c.NumberArg(0))));
    });
    b.Method("WriteShort", [](void* self, MethodCall& c) {
      Self(self)->WriteShort(static_cast<std::uint16_t>(Whole(c.NumberArg(0))));
    });
    b.Method("WriteFloat", [](void* self, MethodCall& c) {
      Self(self)->WriteFloat(static_cast<float>(c.NumberArg(0)));
    });
    b.Method("WriteLine", [](void* self, MethodCall& c) { Self(self)->WriteLine(c.StringArg(0)); });
  });
}

Stream& TLuaStream::Target() const {
  if (!stream) throw StreamError("TLuaStream has no stream");
  // Scripts can set the field, so a chain of script streams may loop.
  int hops = 0;
  for (const Stream* s = stream.get(); s && s->IsA(StaticClass()); s = static_cast<const TLuaStream*>(s)->stream.get())
    if (s == this || ++hops > 64) throw StreamError("TLuaStream forwards to itself");
  return *stream;
}

std::size_t TLuaStream::ReadSome(void* buffer, std::size_t n) { return Target().ReadSome(buffer, n); }
void TLuaStream::WriteBytes(const void* data, std::size_t n) { Target().WriteBytes(data, n); }
void TLuaStream::Seek(std::int64_t pos) { Target().Seek(pos); }

}  // namespace engine::script
