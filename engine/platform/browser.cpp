/*
 * Checks that an address is http or https, then hands it to xdg-open through posix_spawn with the
 * process environment. The call is skipped when neither X11 nor Wayland advertises a display. The
 * child is reaped on a detached thread, so the caller never waits.
 */
#include "engine/platform/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/process.h"

extern char** environ;

namespace engine::platform {

bool IsWebAddress(std::string_view address) noexcept {
  std::string_view rest;
  if (address.starts_with("http://"))
    rest = address.substr(7);
  else if (address.starts_with("https://"))
    rest = address.substr(8);
  else
    return false;
  if (rest.empty()) return false;
  // The scan covers the whole address, scheme included; any byte up to space, or DEL, rejects it.
  for (char c : address)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

bool OpenWebAddress(const std::string& address) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display.
  if ((!display || !*display) && (!wayland || !*wayland)) return false;
  if (!IsWebAddress(address)) {
    log::Warning("Not a web address: \"" + address + "\"");
    return false;
  }
  const std::string opener = FindProgram("xdg-open");
  if (opener.empty()) {
    log::Warning("xdg-open not found; cannot open \"" + address + "\"");
    return false;
  }
  std::string arg0 = "xdg-open", arg1 = address;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv, environ) != 0) {
    log::Warning("Failed to start xdg-open for \"" + address + "\"");
    return false;
  }
  // Reap it in the background; the browser may take a while.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace engine::platform
