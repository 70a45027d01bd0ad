/*
 * Fetches a resource with one plain HTTP/1.0 GET and hands back its body as an in-memory read
 * stream. OpenHttp parses the address, connects over IPv4 on a non-blocking socket, sends the
 * request and reads until the server closes, then checks the status line and cuts out the body.
 * Every wait is a poll against a deadline: the connect timeout covers connecting, and the read
 * timeout covers sending and receiving together. Both timeouts are shared state, set by
 * SetHttpTimeouts. Failures are logged once, with the query left out, and give null.
 */
#include "engine/net/http_stream.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/path_text.h"

namespace engine::net {

namespace {

// Milliseconds; SetHttpTimeouts keeps both at 1 or more.
int gConnectTimeout = 5000;
int gReadTimeout = 10000;

using Clock = std::chrono::steady_clock;

struct Url {
  std::string host;
  int port = 80;
  std::string target;  // path and query, starting with "/"
};

// Only letters, digits, dots and hyphens are allowed, so userinfo with "@", brackets and any other
// character fail the parse.
bool HostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// "http::" + [ "//" ] + host [ ":" port ] [ "/" path ] [ "?" query ]. The
// host is a name or a dotted address; the path and query must be printable
// ASCII without spaces (values are URL-encoded before they get here), so
// nothing from a value can end the request line or add a header.
bool ParseUrl(std::string_view url, Url& out) {
  const auto sep = url.find("::");
  // The scheme is compared case-insensitively. For example, "HTTP:://host:8080/a?b=1#top" gives
  // host "host", port 8080 and target "/a?b=1".
  if (sep == std::string_view::npos || files::Lower(url.substr(0, sep)) != "http") return false;
  std::string_view rest = url.substr(sep + 2);
  if (rest.starts_with("//")) rest.remove_prefix(2);
  const auto end = rest.find_first_of("/?#");
  std::string_view hostport = rest.substr(0, end);
  std::string_view target = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  // The fragment is never sent.
  if (const auto hash = target.find('#'); hash != std::string_view::npos) target = target.substr(0, hash);

  const auto colon = hostport.find(':');
  std::string_view host = hostport.substr(0, colon);
  if (host.empty() || host.size() > 253) return false;
  for (char c : host)
    if (!HostChar(c)) return false;
  out.host = std::string(host);
  out.port = 80;
  if (colon != std::string_view::npos) {
    std::string_view digits = hostport.substr(colon + 1);
    // At most five digits keeps the value under 100000 before the range check; leading zeros pass,
    // so "00080" is port 80.
    if (digits.empty() || digits.size() > 5) return false;
    int port = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return false;
    out.port = port;
  }
  for (char c : target)
    if (c <= ' ' || c >= 127) return false;
  // A target that starts with "?" gets a leading slash: "?x" becomes "/?x".
  out.target = target.empty() ? "/" : (target.front() == '/' ? std::string(target) : "/" + std::string(target));
  return true;
}

int MillisUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Clamps to 0, because a negative poll timeout would wait without limit.
  return left > 0 ? static_cast<int>(left) : 0;
}

// Closes the descriptor on every return path of OpenHttp.
class Socket {
 public:
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
};

// Waits until the socket is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, MillisUntil(deadline));
    if (r > 0) return true;
    // An interrupted poll is retried with the time left, recomputed from the deadline.
    if (r == 0 || errno != EINTR) return false;
  }
}

bool Connect(const Url& url, Socket& s, std::string& why) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // IPv4 only, and only the first result is used.
  if (::getaddrinfo(url.host.c_str(), nullptr, &hints, &found) != 0 || !found) {
    why = "the host does not resolve";
    return false;
  }
  sockaddr_in address{};
  std::memcpy(&address, found->ai_addr, sizeof address);
  ::freeaddrinfo(found);
  // The port is set after copying, since the lookup was made without a service.
  address.sin_port = htons(static_cast<std::uint16_t>(url.port));

  // Non-blocking, so the connect and every read can be bounded by a deadline.
  s.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s.fd < 0) {
    why = "no socket";
    return false;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(gConnectTimeout);
  // A connect that succeeds at once skips the wait.
  if (::connect(s.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS || !WaitFor(s.fd, POLLOUT, deadline)) {
      why = errno == EINPROGRESS ? "the connection timed out" : "the connection was refused";
      return false;
    }
    int error = 0;
    socklen_t size = sizeof error;
    // Writability alone does not prove success; SO_ERROR tells whether the connection was made.
    if (::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
      why = "the connection was refused";
      return false;
    }
  }
  return true;
}

bool Exchange(const Url& url, Socket& s, std::vector<char>& answer, std::string& why) {
  // The Host header carries the port only when it is not 80.
  const std::string host = url.port == 80 ? url.host : url.host + ":" + std::to_string(url.port);
  // HTTP/1.0 with Connection: close makes the server end the answer by closing, which is how the
  // read loop below knows it is done.
  const std::string request = "GET " + url.target + " HTTP/1.0\r\nHost: " + host +
                              "\r\nUser-Agent: Thornbeam\r\nConnection: close\r\n\r\n";
  const auto deadline = Clock::now() + std::chrono::milliseconds(gReadTimeout);
  for (std::size_t sent = 0; sent < request.size();) {
    if (!WaitFor(s.fd, POLLOUT, deadline)) {
      why = "the request timed out";
      return false;
    }
    // Partial sends advance `sent`. MSG_NOSIGNAL turns a closed peer into an error instead of a
    // signal.
    const ssize_t n = ::send(s.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      why = "the request could not be sent";
      return false;
    }
    if (n > 0) sent += static_cast<std::size_t>(n);
  }
  char chunk[8192];
  for (;;) {
    if (!WaitFor(s.fd, POLLIN, deadline)) {
      why = "the answer timed out";
      return false;
    }
    const ssize_t n = ::recv(s.fd, chunk, sizeof chunk, 0);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      why = "the answer broke off";
      return false;
    }
    // Checked before appending, so the buffer never grows past kMaxHttpAnswer.
    if (answer.size() + static_cast<std::size_t>(n) > kMaxHttpAnswer) {
      why = "the answer is too long";
      return false;
    }
    answer.insert(answer.end(), chunk, chunk + n);
  }
}

// The status and the body of an answer; false when it is no HTTP answer.
bool ParseAnswer(const std::vector<char>& answer, int& status, std::vector<std::uint8_t>& body, std::string& why) {
  const std::string_view text(answer.data(), answer.size());
  // Accepts either a CRLF blank line or a bare LF one as the end of the headers.
  std::size_t headerEnd = text.find("\r\n\r\n");
  std::size_t bodyStart = headerEnd + 4;
  if (headerEnd == std::string_view::npos) {
    headerEnd = text.find("\n\n");
    bodyStart = headerEnd + 2;
  }
  if (headerEnd == std::string_view::npos) {
    why = "the answer has no end of headers";
    return false;
  }
  const std::string_view head = text.substr(0, headerEnd);
  // For "HTTP/1.1 200 OK", index 8 is the space and indexes 9 to 11 read as 200.
  if (!head.starts_with("HTTP/1.") || head.size() < 12 || head[8] != ' ') {
    why = "the answer is not HTTP";
    return false;
  }
  status = 0;
  for (std::size_t i = 9; i < 12; ++i) {
    if (head[i] < '0' || head[i] > '9') {
      why = "the answer has no status";
      return false;
    }
    status = status * 10 + (head[i] - '0');
  }
  const std::string lowered = files::Lower(head);
  // The body is taken as it stands, so chunked framing cannot be undone.
  if (lowered.find("\ntransfer-encoding:") != std::string::npos && lowered.find("chunked") != std::string::npos) {
    why = "the answer is chunked";
    return false;
  }
  std::size_t length = text.size() - bodyStart;
  if (const auto at = lowered.find("\ncontent-length:"); at != std::string::npos) {
    std::size_t i = at + 16, declared = 0;
    while (i < lowered.size() && lowered[i] == ' ') ++i;
    bool digits = false;
    // Digits stop being added once the value passes kMaxHttpAnswer, so it cannot overflow.
    for (; i < lowered.size() && lowered[i] >= '0' && lowered[i] <= '9' && declared <= kMaxHttpAnswer; ++i) {
      declared = declared * 10 + static_cast<std::size_t>(lowered[i] - '0');
      digits = true;
    }
    // The body is the shorter of the declared and received lengths. For example, if headers end at
    // 100 with CRLF, the body starts at 104; with 150 bytes received the length is 46, and
    // Content-Length: 20 cuts it to 20.
    if (digits && declared < length) length = declared;
  }
  body.assign(answer.begin() + static_cast<std::ptrdiff_t>(bodyStart),
              answer.begin() + static_cast<std::ptrdiff_t>(bodyStart + length));
  return true;
}

}  // namespace

void SetHttpTimeouts(int connectMs, int readMs) {
  gConnectTimeout = connectMs < 1 ? 1 : connectMs;
  gReadTimeout = readMs < 1 ? 1 : readMs;
}

std::string HttpStreamAddress(std::string_view address) {
  const std::string lowered = files::Lower(address.substr(0, 7));
  if (lowered == "http://") return "http::" + std::string(address.substr(7));
  if (lowered.starts_with("http::")) return std::string(address);
  return {};
}

Ref<Stream> OpenHttp(std::string_view url, bool write) {
  // Only reading is supported.
  if (write) return nullptr;
  Url parsed;
  if (!ParseUrl(url, parsed)) {
    log::Print("HTTP request failed: \"" + std::string(url.substr(0, 200)) + "\" is not an address it can request.");
    return nullptr;
  }
  std::string why;
  Socket socket;
  std::vector<char> answer;
  int status = 0;
  std::vector<std::uint8_t> body;
  // The logged location leaves out the query, so values in it are not written to the log.
  const std::string where = parsed.host + ":" + std::to_string(parsed.port) +
                            parsed.target.substr(0, parsed.target.find('?'));
  // Stops at the first failing step, and `why` holds that step's reason.
  if (!Connect(parsed, socket, why) || !Exchange(parsed, socket, answer, why) ||
      !ParseAnswer(answer, status, body, why)) {
    log::Print("HTTP request to \"" + where + "\" failed: " + why + ".");
    return nullptr;
  }
  // Only 2xx counts as success, so redirects fail as well.
  if (status < 200 || status > 299) {
    log::Print("HTTP request to \"" + where + "\" failed: status " + std::to_string(status) + ".");
    return nullptr;
  }
  // The socket closes when `socket` leaves scope; the stream owns only the body.
  return New<MemoryStream>(std::move(body));
}

}  // namespace engine::net
