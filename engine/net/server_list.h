// The settings of the game-server list (the requests themselves are TServer
// operations, server_list.cpp).
#pragma once

#include <cstddef>
#include <string>

namespace engine::net {

// The list's address that Query asks when it is given none: "http::" or
// "http://" followed by the host, an optional ":port" and the path.
inline constexpr const char* kDefaultGameServerList = "http::localhost/gameservers/gameservers.php";
void SetGameServerListAddress(const std::string& address);
const std::string& GameServerListAddress();

// Query takes at most this many servers from one answer (each is a name
// lookup).
inline constexpr std::size_t kMaxListedServers = 1024;

}  // namespace engine::net
