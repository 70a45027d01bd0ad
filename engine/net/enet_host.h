// The ENet library: start-up and shut-down, and the hosts the terminals
// make. ENet 1.3 keeps addresses in network byte order; the terminals keep
// them in host byte order.
#pragma once

#include <enet/enet.h>

#include <cstdint>

namespace engine::net {

// ENet's largest packet, lowered from its 32 MiB default: no message of the
// protocol comes near it, and a peer cannot make us hold more per packet.
inline constexpr std::size_t kMaxPacketSize = 1 << 20;
// Channels a host allows each peer (a client connects with 8).
inline constexpr std::size_t kChannelLimit = 8;

// Initialises ENet once (module start-up; again after a shut-down). False,
// with a log line, when it fails.
bool StartENet();
void StopENet();

// The local address hosts bind, in host byte order; 0 (the default) binds
// every interface. Tests bind 127.0.0.1.
void SetBindAddress(std::uint32_t ip);
std::uint32_t BindAddress();

// A host bound to `port` (0 lets the system choose) for up to `peers`
// peers, or null when the port cannot be bound. `bound` receives the port
// it got.
ENetHost* CreateHost(int port, int peers, int* bound);

}  // namespace engine::net
