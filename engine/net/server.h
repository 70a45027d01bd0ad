// TServer: the terminal that clients join under unique names. It keeps a
// TClient record per joined peer (a record has the peer but no host of its
// own), answers the conversation protocol (join with a version check,
// chat, rename, quit, ping), bans and kicks, relays what one client
// replicates to the others, and hands every message it does not consume to
// its owner's callback. It can announce itself to a game-server list
// (server_list.cpp).
//
// A client's TServer is also a record: the one that stands for the server
// it is connected to.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/terminal.h"

namespace engine {

class TClient;

class TServer : public TTerminal {
  ENGINE_CLASS(TServer)
 public:
  // (server, the sender's record or null, message id, payload or null).
  using Callback = std::function<int(TServer& server, TClient* client, int id, TPacket* payload)>;
  // The keep-alive interval of a game-server list entry.
  static constexpr int kRefreshInterval = 240000;

  TServer();
  ~TServer() override;

  std::vector<Ref<TClient>> clients;  // joined peers, in joining order
  Callback callback;                  // unset: not called
  std::vector<int> bannedips;         // host byte order
  std::map<std::string, Ref<TClient>> clientmap;  // by player name
  std::string url;                    // the game-server list last published to
  int lastrefreshtime = 0;            // ms of the last publish or refresh

  virtual int Ping() { return 0; }
  // The text with the characters a query value may not hold escaped.
  static std::string EncodeURL(std::string_view text);
  // Each client record its own physics message.
  virtual void ReallySendPhysics();
  // A server host on `port` for up to 32 peers (0 lets the system choose);
  // with count > 1 the first of port .. port+count-1 that binds (port 0
  // means 7777), for up to 64 peers. `port` records the port it got. Null
  // when none binds.
  static Ref<TServer> Create(int port, int count);
  // The game-server list (server_list.cpp).
  virtual int Publish(const std::string& name, const std::string& game, const std::string& address);
  virtual int Remove();
  // The servers the list holds for a game, each "address|line" with the
  // address of its host as a signed decimal int; empty when the list cannot
  // be reached. An empty address asks the default list.
  static std::vector<std::string> Query(const std::string& game, const std::string& address);
  virtual int Refresh();

  virtual TClient* FindClientByName(const std::string& name) const;
  virtual TClient* FindClientByPeer(const ENetPeer* peer) const;
  virtual TClient* FindClient(int ip, int port) const;
  // Frames and sends to the record's peer; 1 when ENet queued it. "Can't
  // send to local client." for a record without peer.
  virtual int Send(TClient& client, int id, TPacket* payload, int flags, int channel);
  // Drops a record: its peer is reset (force) or disconnected gracefully,
  // and the entities its client replicated are freed.
  virtual void Disconnect(TClient& client, int force);
  virtual void BanIP(int ip);
  virtual int IPBanned(int ip) const;
  // Bans the record's address and disconnects it.
  virtual void Kick(TClient& client);

  // Withdraws the list entry, destroys the host and empties the table.
  void Free() override;
  int Relay(TTerminal* except, int id, TPacket* payload, int flags, int channel) override;
  // Keeps a list entry alive, then the terminal's update.
  void Update() override;
  void EvaluateEvent(int id, TPacket* payload, ENetPeer* peer) override;
  // Frames once and broadcasts to every peer of the host; returns 0.
  int Broadcast(int id, TPacket* payload, int flags, int channel) override;

 protected:
  TTerminal* SenderRecord(ENetPeer* peer) override;
  std::vector<Ref<TTerminal>> RemoteRecords() override;
  bool IsServer() const override { return true; }
  void ForgetPeers() override;

 private:
  void Join(TPacket* payload, ENetPeer* peer);
  void Say(TClient& client, TPacket& payload);
  void Rename(TClient& client, TPacket& payload);
  void Quit(TClient& client);
  // Takes a record out of the list and the name map.
  void Unlist(TClient& client);
  int Call(TClient* client, int id, TPacket* payload);
  // Sends a message to a peer without a record.
  void Answer(ENetPeer* peer, int id, TPacket* payload, int flags);
};

}  // namespace engine
