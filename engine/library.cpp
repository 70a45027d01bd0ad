// The shared library's load: the engine prepares itself completely while the
// loader attaches it to the host process.
#include "engine/core/export_frame.h"
#include "engine/startup.h"

namespace {
__attribute__((constructor)) void OnLibraryLoad() {
  engine::exports::Guard([] {
    engine::LibraryStartup();
    return 0;
  });
}
}  // namespace
