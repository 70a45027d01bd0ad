// TPacket: the payload of one network message, without its id byte. A
// growable in-memory stream: numbers are little-endian (byte 1, short 2,
// int 4, float 4 bytes) and a line is 8-bit text followed by CR LF.
//
// Packets that came from a peer are outside bytes: every read is checked
// and a short one raises StreamError, which the terminal turns into one
// warning and drops the message (see terminal.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/stream.h"
#include "engine/core/vec3.h"

namespace engine {

class TPacket : public MemoryStream {
  ENGINE_CLASS(TPacket)
 public:
  TPacket() = default;  // empty; writing appends at the position
  explicit TPacket(std::vector<std::uint8_t> bytes);

  // Positions and rotations go through these: a plain 4-byte float on the
  // wire, despite the name.
  void WriteFloat16(float v) { WriteFloat(v); }
  float ReadFloat16() { return ReadFloat(); }
  // Three of them, x, y, z.
  void WriteVec3(const TVec3& v);
  TVec3 ReadVec3();
  // A new packet holding a copy of the whole content, positioned at 0.
  Ref<TPacket> Copy() const;

  // The bytes up to the next LF, the next 0 byte or the end (the LF or 0 is
  // consumed), without any CR. At the end of the data it is "".
  std::string ReadLine() override;
  // A line of a peer's message: as ReadLine, but at least one byte (the
  // terminator or a character) must remain, else StreamError: a message
  // that ends where a line belongs is truncated.
  std::string ReadRequiredLine();
  // A line read from a peer, cut to at most `limit` characters.
  std::string ReadName(std::size_t limit);
};

}  // namespace engine
