/*
 * Converts TVec4 to and from comma-separated text and registers it as a value class; FromString
 * reads parts in order, so ToString output reads back as the same four components.
 */
#include "engine/core/vec4.h"

namespace engine {

const ClassInfo& TVec4::StaticClass() {
  return DescribeValueClass<TVec4>("TVec4");
}

std::string TVec4::ToString() const {
  return FloatText(x) + "," + FloatText(y) + "," + FloatText(z) + "," + FloatText(w);
}

TVec4 TVec4::FromString(const std::string& text) {
  std::string parts[4];
  int n = 0;
  for (char ch : text) {
    if (ch == ',') {
      // Only four parts are kept, so the fourth comma stops the scan: "1,2,3,4,5" reads 1, 2, 3, 4
      // and never indexes past parts[3].
      if (++n == 4) break;  // further parts are ignored
    } else {
      parts[n] += ch;
    }
  }
  float v[4];
  for (int i = 0; i < 4; ++i) {
    const std::string& p = parts[i];
    std::size_t b = 0, e = p.size();
    while (b < e && static_cast<unsigned char>(p[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(p[e - 1]) <= 32) --e;
    // Bytes up to 32 are trimmed from both ends first, so "0.5, ,2" gives (0.5, 1, 2, 1): the
    // blank second part and the absent fourth both become 1.
    v[i] = b == e ? 1.0f : TextFloat(p.substr(b, e - b));
  }
  return {v[0], v[1], v[2], v[3]};
}

}  // namespace engine
