// SceneText: the bytes of a scene file and a read position. Lines follow the
// engine's line rule (a line ends at a line feed, a carriage return before
// it is dropped, bytes map one to one to characters); a user data record is
// binary and may follow a line directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::scenefile {

// The blanks that trimming removes and that separate words.
inline constexpr std::string_view kBlanks = " \t";

// Without blanks at both ends.
std::string_view Trim(std::string_view s);
// The first blank-separated word ("" for none).
std::string_view FirstWord(std::string_view s);
// The number of blank-separated words.
int CountWords(std::string_view s);

class SceneText {
 public:
  explicit SceneText(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool AtEnd() const { return pos_ >= bytes_.size(); }
  // The next line without its line end; "" at the end.
  std::string NextLine();

  // A little-endian int32 length n and n bytes, the reading going on after
  // them. Outside bytes decide n, so it is checked: a negative n reads the
  // four length bytes and nothing more; an n that runs past the end reads
  // to the end (nothing is left to read); both leave `bytes` empty.
  enum class Record { kRead, kNegative, kPastEnd };
  Record ReadRecord(std::vector<std::uint8_t>& bytes, std::int64_t& length);

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace engine::scenefile
