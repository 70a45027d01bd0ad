/*
 * Splits a scene file into blank-separated words and lines, and reads the binary user data records
 * that sit between lines. NextLine and ReadRecord move one shared read position, so a record is
 * read from the bytes right after the line that announced it.
 */
#include "engine/scenefile/scene_text.h"

#include <algorithm>
#include <cstring>

namespace engine::scenefile {

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // For "  ab \t" the first non-blank is at 2 and the last at 3, so the result is substr(2, 2),
  // which is "ab".
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

std::string_view FirstWord(std::string_view s) {
  s = Trim(s);
  return s.substr(0, s.find_first_of(kBlanks));
}

int CountWords(std::string_view s) {
  int n = 0;
  std::size_t at = s.find_first_not_of(kBlanks);
  while (at != std::string_view::npos) {
    ++n;
    at = s.find_first_of(kBlanks, at);
    if (at == std::string_view::npos) break;
    at = s.find_first_not_of(kBlanks, at);
  }
  return n;
}

std::string SceneText::NextLine() {
  const auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(std::min(pos_, bytes_.size()));
  const auto lf = std::find(begin, bytes_.end(), std::uint8_t{'\n'});
  std::string line(begin, lf);
  // The position steps past the line feed. On a last line with no line feed it stops at the size,
  // so AtEnd then holds.
  pos_ = static_cast<std::size_t>(lf - bytes_.begin()) + (lf == bytes_.end() ? 0 : 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

SceneText::Record SceneText::ReadRecord(std::vector<std::uint8_t>& bytes, std::int64_t& length) {
  bytes.clear();
  length = 0;
  const std::size_t left = bytes_.size() - std::min(pos_, bytes_.size());
  // Fewer than four bytes cannot hold a length, so the reading ends and length is -1.
  if (left < 4) {
    pos_ = bytes_.size();
    length = -1;
    return Record::kPastEnd;
  }
  std::int32_t n;
  std::memcpy(&n, bytes_.data() + pos_, sizeof n);
  pos_ += 4;
  length = n;
  if (n < 0) return Record::kNegative;
  // Comparing with left - 4 cannot overflow, unlike pos_ + n. For example, with 10 bytes left, n =
  // 7 is more than 6 and gives kPastEnd.
  if (static_cast<std::size_t>(n) > left - 4) {
    pos_ = bytes_.size();
    return Record::kPastEnd;
  }
  const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(pos_);
  bytes.assign(first, first + n);
  pos_ += static_cast<std::size_t>(n);
  return Record::kRead;
}

}  // namespace engine::scenefile
