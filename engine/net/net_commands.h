// The network commands: one free function per operation of the terminals.
// Nothing outside the networking subsystem calls them: no export and no
// script function reaches the network.
#pragma once

#include <string>
#include <vector>

#include "engine/net/client.h"
#include "engine/net/packet.h"
#include "engine/net/server.h"

namespace engine {

Ref<TPacket> CreatePacket();
// TServer::Create; null when no port binds.
Ref<TServer> CreateServer(int port, int count);
// TServer::Publish's result.
int PublishServer(TServer& server, const std::string& name, const std::string& game, const std::string& url);
// The rest return 0.
int ServerSend(TServer& server, TClient& client, int id, TPacket* packet, int flags, int channel);
int ClientSend(TClient& client, int id, TPacket* packet, int flags, int channel);
int BroadcastPacket(TTerminal& terminal, int id, TPacket* packet, int flags, int channel);
// TClient::Create; null when no port binds.
Ref<TClient> CreateClient(int port, int count);
int ClientConnect(TClient& client, int ip, int port);
int ServerDisconnect(TServer& server, TClient& client, int force);
int ClientDisconnect(TClient& client, int force);
int SetClientName(TClient& client, const std::string& name);
int ClientPing(TClient& client, int ip, int port);
int ClientSay(TClient& client, const std::string& text, const std::vector<std::string>& recipients);
int SyncNetworkEntity(TTerminal& terminal, TEntity& entity);
int UpdateTerminal(TTerminal& terminal);

}  // namespace engine
