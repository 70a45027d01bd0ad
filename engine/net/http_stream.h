// The "http" stream protocol: opening "http::host[:port]/path?query" for
// reading makes one HTTP/1.0 GET request and gives the answer's body as a
// stream in memory. Small on purpose: plain HTTP only (no HTTPS, no
// redirects), a connect timeout and a read timeout, answers capped, and no
// shell or outside program involved. A request fails (null) when the
// address does not parse, the host does not resolve, the connection or
// answer times out, the answer is too long or malformed, or its status is
// not 2xx.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/stream.h"

namespace engine::net {

// The largest answer taken, status line and headers included.
inline constexpr std::size_t kMaxHttpAnswer = 1 << 20;

// The stream layer's handler (registered as "http" by the module). Writing
// is not offered.
Ref<Stream> OpenHttp(std::string_view url, bool write);

// Milliseconds to connect, and to receive the whole answer; 5000 and 10000
// at start. Values below 1 are taken as 1.
void SetHttpTimeouts(int connectMs, int readMs);

// An address in the stream form: "http://host/path" becomes
// "http::host/path"; an address already in that form is kept. Empty for
// anything that is not a plain HTTP address.
std::string HttpStreamAddress(std::string_view address);

}  // namespace engine::net
