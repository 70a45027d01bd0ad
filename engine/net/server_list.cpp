// TServer and the game-server list: a web service that servers announce
// themselves to (publish, keep alive every 4 minutes, withdraw) and that
// clients ask for the servers of a game. Each request is one GET through
// the "http" stream (http_stream.h); each answer is read line by line.
#include <netdb.h>
#include <netinet/in.h>

#include <cstdio>

#include "engine/core/log.h"
#include "engine/net/http_stream.h"
#include "engine/net/server.h"
#include "engine/net/server_list.h"
#include "engine/platform/clock.h"

namespace engine {

namespace {

std::string gListAddress = net::kDefaultGameServerList;

std::string Trim(const std::string& s) {
  const char* blanks = " \t\r\n\v\f";
  const auto first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Opens the list's address with a query string; null when it is no plain
// HTTP address or the request fails.
Ref<Stream> Request(const std::string& address, const std::string& query) {
  const std::string url = net::HttpStreamAddress(address);
  if (url.empty()) {
    log::Print("The game-server list address \"" + address + "\" is not an HTTP address.");
    return nullptr;
  }
  return streams::OpenRead(url + query);
}

bool NameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The IPv4 address of a host name or dotted address in host byte order, 0
// when it does not resolve. Only what can be a host name is looked up.
std::uint32_t Resolve(const std::string& host) {
  if (host.empty() || host.size() > 253) return 0;
  for (char c : host)
    if (!NameChar(c)) return 0;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return 0;
  const auto ip = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  ::freeaddrinfo(found);
  return ip;
}

}  // namespace

void net::SetGameServerListAddress(const std::string& address) { gListAddress = address; }
const std::string& net::GameServerListAddress() { return gListAddress; }

std::string TServer::EncodeURL(std::string_view text) {
  static constexpr std::string_view kEscaped = "'%<>\\^[]+$,@:;/!#?=&";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 33 && c <= 122 && kEscaped.find(ch) == std::string_view::npos) {
      out.push_back(ch);
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

int TServer::Publish(const std::string& name, const std::string& game, const std::string& address) {
  url = address;
  Ref<Stream> answer = Request(url, "?action=addserver&gamename=" + EncodeURL(game) +
                                        "&servername=" + std::to_string(port) + "|" + EncodeURL(name));
  if (!answer) return 0;
  // An empty answer is the service's yes; any text is its reason for no.
  while (!answer->Eof())
    if (!Trim(answer->ReadLine()).empty()) {
      answer->Close();
      return 0;
    }
  answer->Close();
  lastrefreshtime = static_cast<int>(platform::MilliSecs());
  return 1;
}

int TServer::Remove() {
  Ref<Stream> answer = Request(url, "?action=removeserver");
  if (!answer) return 0;
  answer->Close();
  return 1;
}

int TServer::Refresh() {
  Ref<Stream> answer = Request(url, "?action=refreshserver");
  if (!answer) return 0;
  answer->Close();
  return 1;
}

std::vector<std::string> TServer::Query(const std::string& game, const std::string& address) {
  std::vector<std::string> servers;
  const std::string& list = address.empty() ? gListAddress : address;
  Ref<Stream> answer = Request(list, "?action=listservers&gamename=" + EncodeURL(game));
  if (!answer) return servers;
  while (!answer->Eof() && servers.size() < net::kMaxListedServers) {
    const std::string line = Trim(answer->ReadLine());
    if (line.empty()) continue;
    const std::string host = line.substr(0, line.find('|'));
    servers.push_back(std::to_string(static_cast<std::int32_t>(Resolve(host))) + "|" + line);
  }
  answer->Close();
  return servers;
}

}  // namespace engine
