// Answers to the game-server list's requests, as an HTTP server sends them:
// a loopback server answers every request with the input, and the list is
// queried through the "http" stream as TServer::Query does, each listed
// host looked up. Name look-ups answer only dotted addresses here (see
// getaddrinfo below), so no input reaches a name server.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/stream.h"
#include "engine/net/http_stream.h"
#include "engine/net/server.h"
#include "fuzz_support.h"

// The process's name look-up: dotted IPv4 addresses only, never a query
// on the network.
extern "C" int getaddrinfo(const char* node, const char*, const addrinfo*, addrinfo** res) {
  in_addr address;
  if (!node || inet_pton(AF_INET, node, &address) != 1) return EAI_NONAME;
  auto* info = static_cast<addrinfo*>(std::calloc(1, sizeof(addrinfo) + sizeof(sockaddr_in)));
  auto* in = reinterpret_cast<sockaddr_in*>(info + 1);
  in->sin_family = AF_INET;
  in->sin_addr = address;
  info->ai_family = AF_INET;
  info->ai_socktype = SOCK_STREAM;
  info->ai_addrlen = sizeof(sockaddr_in);
  info->ai_addr = reinterpret_cast<sockaddr*>(in);
  *res = info;
  return 0;
}
extern "C" void freeaddrinfo(addrinfo* info) { std::free(info); }

namespace {

struct Listener {
  int fd = -1;
  int port = 0;
  std::mutex lock;
  std::string answer;
};
Listener& L() {
  static auto* l = new Listener;
  return *l;
}

// Answers each connection with the current answer once the request's
// headers are in, then closes it.
void Serve() {
  Listener& l = L();
  for (;;) {
    const int c = ::accept(l.fd, nullptr, nullptr);
    if (c < 0) continue;
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    std::string answer;
    {
      std::lock_guard guard(l.lock);
      answer = l.answer;
    }
    for (std::size_t sent = 0; sent < answer.size();) {
      const ssize_t n = ::send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::close(c);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Start();
  Listener& l = L();
  l.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (l.fd < 0 || ::bind(l.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(l.fd, 16) != 0 ||
      ::getsockname(l.fd, reinterpret_cast<sockaddr*>(&a), &length) != 0)
    std::abort();
  l.port = ntohs(a.sin_port);
  std::thread(Serve).detach();
  engine::net::SetHttpTimeouts(2000, 2000);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Listener& l = L();
  {
    std::lock_guard guard(l.lock);
    l.answer.assign(fuzz::Text(data, size));
  }
  const std::string list = "http::127.0.0.1:" + std::to_string(l.port) + "/gameservers/gameservers.php";
  (void)engine::TServer::Query("starwharf", list);
  fuzz::Clean();
  return 0;
}
