// The class descriptors of the generator's test classes (fixture/).
#include <sstream>

#include "engine/probe/probe.h"

namespace engine::probe {

// TDial and TMeter name TGauge as their base and TQuietDial names TDial, so member lookups can
// walk this chain. TQuietDial and TCrate are described without the lambda argument.
const ClassInfo& TGauge::StaticClass() {
  return DescribeClass<TGauge, Object>("TGauge", [](auto&) {});
}

const ClassInfo& TDial::StaticClass() {
  return DescribeClass<TDial, TGauge>("TDial", [](auto&) {});
}

const ClassInfo& TMeter::StaticClass() {
  return DescribeClass<TMeter, TGauge>("TMeter", [](auto&) {});
}

const ClassInfo& TQuietDial::StaticClass() { return DescribeClass<TQuietDial, TDial>("TQuietDial"); }

const ClassInfo& TCrate::StaticClass() { return DescribeClass<TCrate, Object>("TCrate"); }

// Builds the pipe-separated text the marks test compares. A null other or v prints as nil, and
// list contributes only its size, so Describe() called with no arguments gives 0|0|0||nil|nil|0.
std::string TGauge::Describe(int i, float f, double d, const std::string& s, TGauge* other, TVec3* v,
                             const std::vector<int>& list) const {
  std::ostringstream out;
  out << i << "|" << f << "|" << d << "|" << s << "|" << (other ? other->label : "nil") << "|"
      << (v ? v->ToString() : "nil") << "|" << list.size();
  return out.str();
}

}  // namespace engine::probe
