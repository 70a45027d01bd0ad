// Opening a web address in the user's browser.
#pragma once

#include <string>
#include <string_view>

namespace engine::platform {

// True for an address the browser may be handed: "http://" or "https://"
// followed by at least one character, with no control characters or blanks.
bool IsWebAddress(std::string_view address) noexcept;

// Hands a web address to xdg-open (as one argument, never through a shell)
// and returns without waiting for it. Does nothing and returns false when no
// display is there or the address is not a web address.
bool OpenWebAddress(const std::string& address);

// The page MakeFPSGame opens.
inline constexpr const char* kFpsGamePage = "https://www.thornbeam-engine.example/videos/make-an-fps-game";
//@lua global void MakeFPSGame() = OpenWebAddress(kFpsGamePage)

}  // namespace engine::platform
