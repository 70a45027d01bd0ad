// TClient: the terminal that connects to one server. It joins under a name
// (at most 16 characters), chats, renames, pings, quits with
// acknowledgement, replicates its own entities to the server and
// interpolates the entities the server streams, and hands every message it
// does not consume to its owner's callback. It hears only its server and
// the server it is pinging: a connection from anyone else is refused.
//
// A server keeps a TClient as the record of each joined peer: a record has
// the peer, the name and the table of what that client replicated, but no
// host.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/net/server.h"
#include "engine/net/terminal.h"

namespace engine {

class TClient : public TTerminal {
  ENGINE_CLASS(TClient)
 public:
  // (client, message id, payload or null).
  using Callback = std::function<int(TClient& client, int id, TPacket* payload)>;
  static constexpr int maxplayers = 64;
  static constexpr std::size_t kMaxName = 16;
  // A graceful disconnect waits for the quit acknowledgement at most this
  // long, in slices; a slice without any event ends the wait too.
  static constexpr int kQuitWait = 10000;
  static constexpr int kQuitSlice = 100;
  // A ping to another address waits this long for the connection.
  static constexpr int kPingConnectWait = 1000;

  TClient();
  ~TClient() override;

  std::string name;       // at most 16 characters
  Ref<TServer> server;    // the record of the server, or null
  int connected = 0;      // 1 once the connection to the server is up
  int joined = 0;         // the accept byte of the last join answer
  Callback callback;      // unset: not called
  Ref<Object> userdata;   // the owner's
  int latency = 0;        // ms of the last ping there and back
  ENetPeer* pingpeer = nullptr;  // a ping to another address in progress

  // A client host for up to 32 peers on `port` (0 lets the system choose);
  // with count > 1 the first of port .. port+count-1 that binds (port 0
  // means 7776). Null when none binds.
  static Ref<TClient> Create(int port, int count);
  // Quits (graceful) or drops (force) the connection; the entities the
  // server replicated are freed and the record dropped.
  virtual void Disconnect(int force);
  // Cut to 16 characters; asks the server when there is one.
  virtual void SetName(const std::string& name);
  // Starts connecting (ip 0 is 127.0.0.1); 1 when ENet took the request.
  virtual int Connect(int ip, int port);
  // 0 while not connected; else 1 when ENet queued the message.
  virtual int Send(int id, TPacket* payload, int flags, int channel);
  // Sends the join request again unless joined.
  virtual void Join();
  // The time there and back to a server: over the connection when it is
  // the server's address, else over a connection of its own.
  virtual int Ping(int ip, int port);
  // Chat to everyone (no recipients) or to the named players.
  virtual int Say(const std::string& text, const std::vector<std::string>& recipients);

  int Relay(TTerminal* except, int id, TPacket* payload, int flags, int channel) override;
  // Destroys the host, then frees the entities of its own table.
  void Free() override;
  int Broadcast(int id, TPacket* payload, int flags, int channel) override;
  void EvaluateEvent(int id, TPacket* payload, ENetPeer* peer) override;

 protected:
  TTerminal* SenderRecord(ENetPeer* peer) override;
  std::vector<Ref<TTerminal>> RemoteRecords() override;
  bool IsServer() const override { return false; }
  bool Admit(const NetEvent& event) override;
  void ForgetPeers() override;

 private:
  Ref<TPacket> JoinMessage() const;
  // The server went away: its entities go, the record is dropped.
  void LoseServer();
  int Call(int id, TPacket* payload);
  void DropPingPeer();
};

}  // namespace engine
