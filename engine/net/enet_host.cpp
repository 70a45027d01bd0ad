/*
 * Starts and stops ENet at most once at a time, and creates the hosts the terminals use. Every
 * host is bound to the shared bind address and gets lowered packet and waiting-data limits.
 */
#include "engine/net/enet_host.h"

#include "engine/core/log.h"

namespace engine::net {
namespace {
bool gStarted = false;
std::uint32_t gBindAddress = 0;
}  // namespace

bool StartENet() {
  // Repeated calls are cheap; after StopENet the flag is clear, so the next call initialises ENet
  // again.
  if (gStarted) return true;
  if (enet_initialize() != 0) {
    log::Print("Failed to initialize ENet.");
    return false;
  }
  gStarted = true;
  return true;
}

void StopENet() {
  if (!gStarted) return;
  enet_deinitialize();
  gStarted = false;
}

void SetBindAddress(std::uint32_t ip) { gBindAddress = ip; }
std::uint32_t BindAddress() { return gBindAddress; }

ENetHost* CreateHost(int port, int peers, int* bound) {
  // A bad port or a failed start-up gives null before any host is created.
  if (port < 0 || port > 65535 || !StartENet()) return nullptr;
  ENetAddress address;
  address.host = gBindAddress ? ENET_HOST_TO_NET_32(gBindAddress) : ENET_HOST_ANY;
  address.port = static_cast<enet_uint16>(port);
  ENetHost* host = enet_host_create(&address, static_cast<std::size_t>(peers), kChannelLimit, 0, 0);
  if (!host) return nullptr;
  // An incoming packet larger than this is refused by ENet.
  host->maximumPacketSize = kMaxPacketSize;
  // What one peer may keep waiting in our buffers.
  host->maximumWaitingData = 4 * kMaxPacketSize;
  // With port 0 this is the port the system picked, not 0.
  if (bound) *bound = host->address.port;
  return host;
}

}  // namespace engine::net
