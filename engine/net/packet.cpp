/*
 * Implements TPacket's additions to the memory stream. A vector is three consecutive floats. Line
 * reading accepts LF or NUL as the terminator and drops CR, with a checked variant for peer data
 * and a length-capped variant for names.
 */
#include "engine/net/packet.h"

#include <bit>

#include "engine/core/error.h"

namespace engine {

// The stream writes numbers in the machine's order, which is the wire's.
static_assert(std::endian::native == std::endian::little, "the message layout is little-endian");

const ClassInfo& TPacket::StaticClass() {
  return DescribeClass<TPacket, MemoryStream>("TPacket", [](auto&) {});
}

TPacket::TPacket(std::vector<std::uint8_t> bytes) : MemoryStream(std::move(bytes)) {}

Ref<TPacket> TPacket::Copy() const {
  auto v = View();
  return New<TPacket>(std::vector<std::uint8_t>(v.begin(), v.end()));
}

void TPacket::WriteVec3(const TVec3& v) {
  WriteFloat16(v.x);
  WriteFloat16(v.y);
  WriteFloat16(v.z);
}

TVec3 TPacket::ReadVec3() {
  TVec3 v;
  v.x = ReadFloat16();
  v.y = ReadFloat16();
  v.z = ReadFloat16();
  return v;
}

std::string TPacket::ReadLine() {
  std::string line;
  char c;
  // Reading one byte at a time stops quietly at the end of the data, so a last line with no
  // terminator is returned as it stands.
  while (ReadSome(&c, 1) == 1) {
    if (c == '\n' || c == '\0') break;
    if (c != '\r') line.push_back(c);
  }
  return line;
}

std::string TPacket::ReadRequiredLine() {
  if (Remaining() <= 0) throw StreamError("a line is missing");
  return ReadLine();
}

std::string TPacket::ReadName(std::size_t limit) {
  std::string name = ReadRequiredLine();
  if (name.size() > limit) name.resize(limit);
  return name;
}

}  // namespace engine
