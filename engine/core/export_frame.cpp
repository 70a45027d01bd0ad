#include "engine/core/export_frame.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"

namespace engine::exports {
namespace {
std::string& Buffer() {
  static auto* s = new std::string;
  return *s;
}
}  // namespace

const char* ReturnString(std::string_view s) {
  // A fresh buffer for each result: the previous pointer is given up, as
  // the host contract says, while an argument copied from it stays intact.
  std::string next(s);
  Buffer().swap(next);
  return Buffer().c_str();
}

void Fatal(std::string_view what) noexcept {
  log::Flush();
  std::fwrite(what.data(), 1, what.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::_Exit(-1);
}

}  // namespace engine::exports
