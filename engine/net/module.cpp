#include "engine/net/module.h"

#include "engine/core/class_registry.h"
#include "engine/core/startup.h"
#include "engine/net/client.h"
#include "engine/net/enet_host.h"
#include "engine/net/http_stream.h"
#include "engine/net/packet.h"
#include "engine/net/server.h"

namespace engine::net {

void InitModule() {
  if (!startup::Once("net")) return;
  // The classes are registered, not exposed: no script reaches the network.
  class_registry::Register(TPacket::StaticClass());
  class_registry::Register(TTerminal::StaticClass());
  class_registry::Register(TServer::StaticClass());
  class_registry::Register(TClient::StaticClass());
  StartENet();
  // The game-server list's requests go through the stream layer.
  streams::RegisterProtocol("http", OpenHttp);
  startup::AddShutdownStep(startup::kShutdownNetwork, [] { StopENet(); });
}

}  // namespace engine::net
