#include "engine/core/export_frame.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/pinned.h"

namespace engine::exports {
namespace {
std::string& Buffer() {
  static auto* s = new std::string;
  return *s;
}
}  // namespace

void NullArgument(const char* what) { RuntimeError(std::string(what) + " is null"); }

void* Pinned(Object* o) {
  pinned::Pin(o);
  return ToHandle(o);
}

int Unpin(void* handle) noexcept {
  return Do([&] {
    if (pinned::IsPinned(handle)) pinned::Unpin(ToObject(handle));
  });
}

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
