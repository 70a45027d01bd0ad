// The input form of the script fuzz target (targets/script.cpp), which reads
// it, and of its seeds (seeds.cpp), which are written with Script below.
//
// An input is a list of records, read until its bytes end:
//
//   record  = op:u8 ...
//     op % 8 in 0-3   a global function: index:u16 (into the interface's
//                     global functions, modulo their count), parameters
//     op % 8 in 4-5   a method: slot:u8 (the object it is looked up on),
//                     index:u16 (into the methods of that object's class
//                     and its bases), [receiver:u8 when op & 0x80: another
//                     slot, or nil for 0xFF], parameters
//     op % 8 == 6     by name: slot:u8 (0xFF: a global function), length:u8,
//                     the name, arguments
//     op % 8 == 7     by op / 8 % 4: 0 a full collection (Lua's and the
//                     engine's), 1 a field read: slot:u8 index:u16,
//                     2 a field write: slot:u8 index:u16 and one argument,
//                     3 a field write by name: slot:u8, length:u8, the
//                     name, one argument
//     op & 0x40       (kAgain, for op % 8 in 0-6) the call is made again
//                     at once, on the same object and receiver: parameters
//                     follow the first call's when the function's kinds
//                     are known (after a call by name too), else arguments
//   parameters = for a function whose parameter kinds are known, one
//               select:u8 and its bytes per parameter: from 0xE0 up an
//               argument of any kind with tag select % 16, else one of the
//               parameter's kind (the target's PushFor: for a number or an
//               int, select % 5 == 4 is an extreme, u8: an entry of the
//               first kExtremes of the number table, modulo kExtremes);
//               otherwise arguments
//   arguments = count:u8 (modulo 8), then each argument: tag:u8, payload
//   part      = u8: below 0x80 the number part - 64, else for a vector an
//               entry of the number table (part & 0x7F), for a table the
//               value in slot part % kSlots
//
// Objects and values that calls return go to a ring of kSlots slots (the
// first holds the input's world); a slot byte names a slot modulo kSlots,
// an empty slot is nil. Missing bytes read as 0.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

namespace fuzz::script {

inline constexpr int kSlots = 16;
inline constexpr std::uint8_t kGlobalSlot = 0xFF;
inline constexpr std::uint8_t kAgain = 0x40;

// The number table: first the extremes every numeric parameter is given
// often (int's ends, -1 and 0, and numbers that no int holds), then other
// hostile numbers.
inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kNumbers[] = {
    -2147483648.0, 2147483647.0, -1, 0, 2147483648.0, -2147483649.0, 3e9, -3e9, 1e300, -1e300, kInf, -kInf, kNaN,
    // the rest
    -0.0, 1, 2, 3, 4, 7, 8, 16, 32, 64, 100, 127, 128, 255, 256, 1024, 4096, 16384, 32767, 32768, -32769, 65535,
    65536, -65536, 1e5, 1e6, 4294967295.0, 4294967296.0, 1e9, -1e9, 9007199254740992.0, -9007199254740992.0, 1e18,
    1.8446744073709552e19, 1e38, 3.5e38, -3.5e38, std::numeric_limits<double>::max(),
    -std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
    std::numeric_limits<double>::denorm_min(), 1e-7, 1e-30, 0.5, -0.5, 0.1, 0.999999, 1.000001, 3.14159265358979, 90,
    180, 360, -360, -kNaN};
inline constexpr int kExtremes = 13;
inline constexpr int kNumberCount = sizeof kNumbers / sizeof kNumbers[0];

// Argument tags (the tag byte modulo 16).
enum Tag : std::uint8_t {
  kNil,
  kSmallInt,      // i8
  kInt32,         // 4 bytes, little-endian
  kSpecialNumber, // u8: an entry of the number table
  kDouble,        // 8 bytes, the raw bits
  kShortString,   // length:u8, the bytes
  kSpecialString, // u8: an entry of the string table
  kLongString,    // size:u8 (2^(8 + size % 13) bytes), fill:u8
  kBoolean,       // u8 & 1
  kSlotValue,     // u8: the object or value in that slot
  kVector,        // kind:u8 (Vec2, Vec3, Vec4, Quat, Plane, Line), then its parts
  kTable,         // count:u8 (modulo 9), then as many parts
  kLastResult,    // the most recent result kept
  kFunction,      // a Lua function
  kThread,        // a Lua coroutine
  kWideInt,       // i16, little-endian
};

// Writes inputs: calls by name, so that seeds and regression inputs keep
// their meaning when the interface grows.
class Script {
 public:
  struct Arg {
    std::string bytes;
  };
  static Arg Nil() { return {std::string(1, char(kNil))}; }
  static Arg Int(int v) {
    if (v >= -128 && v < 128) return {std::string{char(kSmallInt), char(v)}};
    std::string b(1, char(kInt32));
    for (int i = 0; i < 4; ++i) b += char((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return {b};
  }
  static Arg Special(std::uint8_t entry) { return {std::string{char(kSpecialNumber), char(entry)}}; }
  // A number: its entry of the number table where the table holds it (bit
  // for bit), else the double itself.
  static Arg Number(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < kNumberCount; ++i)
      if (std::bit_cast<std::uint64_t>(kNumbers[i]) == bits) return Special(static_cast<std::uint8_t>(i));
    std::string b(1, char(kDouble));
    for (int i = 0; i < 8; ++i) b += char((bits >> (8 * i)) & 0xFF);
    return {b};
  }
  static Arg Text(std::string_view s) {
    return {std::string{char(kShortString), char(s.size() & 0xFF)} + std::string(s.substr(0, 255))};
  }
  static Arg NamedText(std::uint8_t entry) { return {std::string{char(kSpecialString), char(entry)}}; }
  static Arg Slot(int slot) { return {std::string{char(kSlotValue), char(slot)}}; }
  static Arg Last() { return {std::string(1, char(kLastResult))}; }
  // Vec3 (kind 1) or another vector kind, with whole parts from -64 to 63.
  static Arg Vector(std::uint8_t kind, std::initializer_list<int> parts) {
    std::string b{char(kVector), char(kind)};
    for (int p : parts) b += char((p + 64) & 0x7F);
    return {b};
  }

  // A table of small whole numbers (up to eight, from -64 to 63).
  static Arg Table(std::initializer_list<int> numbers) {
    std::string b{char(kTable), char(numbers.size())};
    for (int n : numbers) b += char((n + 64) & 0x7F);
    return {b};
  }

  // A global function by name.
  Script& Call(std::string_view name, std::initializer_list<Arg> args = {}) {
    return Named(kGlobalSlot, name, args);
  }
  // A method by name, looked up on the object in a slot.
  Script& Method(int slot, std::string_view name, std::initializer_list<Arg> args = {}) {
    return Named(static_cast<std::uint8_t>(slot), name, args);
  }
  // A field of the object in a slot written by name.
  Script& SetField(int slot, std::string_view name, const Arg& value) {
    bytes_ += char(7 + 3 * 8);
    bytes_ += char(slot);
    bytes_ += char(name.size());
    bytes_ += name;
    bytes_ += value.bytes;
    return *this;
  }
  // The call just written made again at once, for a function whose
  // parameter kinds are known: one argument per parameter, each written as
  // a parameter of any kind (its tag from 0xE0 up). Once per call.
  Script& Again(std::initializer_list<Arg> args) {
    bytes_[last_] = char(bytes_[last_] | kAgain);
    for (const Arg& a : args) bytes_ += char(0xE0 | a.bytes[0]) + a.bytes.substr(1);
    return *this;
  }
  Script& Collect() {
    bytes_ += char(7);
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  Script& Named(std::uint8_t slot, std::string_view name, std::initializer_list<Arg> args) {
    last_ = bytes_.size();
    bytes_ += char(6);
    bytes_ += char(slot);
    bytes_ += char(name.size());
    bytes_ += name;
    bytes_ += char(args.size());
    for (const Arg& a : args) bytes_ += a.bytes;
    return *this;
  }
  std::string bytes_;
  std::size_t last_ = 0;  // the op of the last call
};

}  // namespace fuzz::script
