/*
 * Thin wrappers that forward each network operation to the matching TServer, TClient or TTerminal
 * method. The creation functions hand back the terminal's own result, and PublishServer passes on
 * Publish's result. Every other wrapper discards whatever its method returns and yields 0, so a
 * caller cannot tell from the result whether a send was queued.
 */
#include "engine/net/net_commands.h"

namespace engine {

Ref<TPacket> CreatePacket() { return New<TPacket>(); }

Ref<TServer> CreateServer(int port, int count) { return TServer::Create(port, count); }

int PublishServer(TServer& server, const std::string& name, const std::string& game, const std::string& url) {
  return server.Publish(name, game, url);
}

// Send's 1-or-0 result for the queued message is dropped here; only the 0 below reaches the
// caller.
int ServerSend(TServer& server, TClient& client, int id, TPacket* packet, int flags, int channel) {
  server.Send(client, id, packet, flags, channel);
  return 0;
}

int ClientSend(TClient& client, int id, TPacket* packet, int flags, int channel) {
  client.Send(id, packet, flags, channel);
  return 0;
}

int BroadcastPacket(TTerminal& terminal, int id, TPacket* packet, int flags, int channel) {
  terminal.Broadcast(id, packet, flags, channel);
  return 0;
}

Ref<TClient> CreateClient(int port, int count) { return TClient::Create(port, count); }

int ClientConnect(TClient& client, int ip, int port) {
  client.Connect(ip, port);
  return 0;
}

int ServerDisconnect(TServer& server, TClient& client, int force) {
  server.Disconnect(client, force);
  return 0;
}

int ClientDisconnect(TClient& client, int force) {
  client.Disconnect(force);
  return 0;
}

int SetClientName(TClient& client, const std::string& name) {
  client.SetName(name);
  return 0;
}

int ClientPing(TClient& client, int ip, int port) {
  client.Ping(ip, port);
  return 0;
}

int ClientSay(TClient& client, const std::string& text, const std::vector<std::string>& recipients) {
  client.Say(text, recipients);
  return 0;
}

int SyncNetworkEntity(TTerminal& terminal, TEntity& entity) {
  // SyncEntity always gets 0 and null as its extra arguments, so callers of this command cannot
  // choose them.
  terminal.SyncEntity(entity, 0, nullptr);
  return 0;
}

int UpdateTerminal(TTerminal& terminal) {
  terminal.Update();
  return 0;
}

}  // namespace engine
