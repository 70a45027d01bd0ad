// Server and clients on loopback: joining, refusals, renaming, chat, ping,
// quitting, kicking and the owner's own messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/core/error.h"
#include "engine/scene/pivot.h"
#include "net_fixture.h"

namespace net_test {
namespace {

// Copies a Wire's bytes so expected payloads are built with the same writer as the messages.
std::vector<std::uint8_t> Payload(const Wire& w) { return w.bytes; }

// Scans from the back, so it returns the most recent message with that id, or null when none was
// seen.
const Seen* Last(std::vector<Seen>& seen, int id) {
  for (auto it = seen.rbegin(); it != seen.rend(); ++it)
    if (it->id == id) return &*it;
  return nullptr;
}

int Count(const std::vector<Seen>& seen, int id) {
  int n = 0;
  for (const auto& s : seen) n += s.id == id;
  return n;
}

using SessionTest = NetTest;

// Port 0 asks the system for a port, which is read back; a range of three starting at that taken
// port binds one of the two after it, and a range of one holding only the taken port fails.
TEST_F(SessionTest, CreateBindsTheChosenOrNextFreePort) {
  Ref<TServer> chosen = CreateServer(0, 1);
  ASSERT_TRUE(chosen);
  terminals.emplace_back(chosen.get());
  EXPECT_GT(chosen->port, 0) << "the system's port is read back";
  // A range starting at a taken port gets the next one.
  Ref<TClient> next = CreateClient(chosen->port, 3);
  ASSERT_TRUE(next);
  terminals.emplace_back(next.get());
  EXPECT_GT(next->port, chosen->port);
  EXPECT_LE(next->port, chosen->port + 2);
  EXPECT_FALSE(CreateServer(chosen->port, 1)) << "a single taken port";
}

TEST_F(SessionTest, JoinIsAcceptedWithTheOthersNames) {
  Ref<TServer> server = StartServer();
  Ref<TClient> a = Joined(*server, "ann");
  Ref<TClient> b = Joined(*server, "bob");
  ASSERT_TRUE(a && b);
  // ann sees two id-11 messages, her own join and bob's, before the payloads are compared.
  ASSERT_TRUE(Pump([&] { return Count(SeenBy(*a), 11) == 2; }));
  // bob's join answer: 1 for accepted, then a count of 1 and the one name already present, "ann".
  EXPECT_EQ(Last(SeenBy(*b), 6)->payload, Payload(Wire().u8(1).u8(1).line("ann")));
  EXPECT_EQ(Last(SeenBy(*a), 11)->payload, Payload(Wire().line("bob")));
  EXPECT_TRUE(Saw(*a, 1)) << "the connect event with the join payload";
  // The first event ann saw is the connect, carrying the version and her name as sent in the join.
  EXPECT_EQ(SeenBy(*a)[0].payload, Payload(Wire().u16(17).line("ann")));
  ASSERT_EQ(server->clients.size(), 2u);
  EXPECT_EQ(server->clients[0]->name, "ann");
  EXPECT_EQ(server->clients[1]->name, "bob");
  EXPECT_EQ(server->clients[1]->ip, kLoopback);
  // The record keeps the peer's address and the client's own bound port.
  EXPECT_EQ(server->clients[1]->port, b->port);
  EXPECT_EQ(serverSeen, (std::vector<std::string>{"11 ann", "11 bob"}));
}

TEST_F(SessionTest, RefusedJoinsChangeNothing) {
  struct Case {
    const char* what;
    int version;
    std::string name;
    bool ban;
    std::vector<std::uint8_t> answer;  // none: disconnected without one
  };
  // The answer's first byte is 0 for a refusal and its second the reason; a banned address gets no
  // answer and is disconnected.
  const Case cases[] = {
      {"name taken", 17, "ann", false, Wire(6).u8(0).u8(1).bytes},
      {"wrong version", 16, "new", false, Wire(6).u8(0).u8(2).bytes},
      {"banned", 17, "new", true, {}},
  };
  for (const auto& c : cases) {
    Ref<TServer> server = StartServer();
    Ref<TClient> ann = Joined(*server, "ann");
    if (c.ban) server->BanIP(kLoopback);
    auto* raw = new RawHost();
    raws.push_back(raw);
    ENetPeer* peer = raw->Connect(server->port);
    ASSERT_TRUE(Pump([&] { return !raw->connected.empty(); })) << c.what;
    // Cleared after the raw connect so only what the join attempt causes is counted.
    serverSeen.clear();
    raw->Send(peer, Wire(5).u16(c.version).line(c.name).bytes);
    if (c.answer.empty()) {
      EXPECT_TRUE(Pump([&] { return raw->disconnects == 1; })) << c.what;
      EXPECT_TRUE(raw->Messages(6).empty()) << c.what;
    } else {
      ASSERT_TRUE(Pump([&] { return !raw->Messages(6).empty(); })) << c.what;
      EXPECT_EQ(raw->Messages(6)[0].bytes, c.answer) << c.what;
    }
    Settle(20);
    EXPECT_EQ(server->clients.size(), 1u) << c.what;
    EXPECT_EQ(server->clientmap.size(), 1u) << c.what;
    // No refused name reaches the server's callback or ann as a join, and both tables still hold
    // only ann.
    EXPECT_EQ(std::count(serverSeen.begin(), serverSeen.end(), "11 " + c.name), 0) << c.what;
    EXPECT_EQ(Count(SeenBy(*ann), 11), 1) << c.what << ": nobody was announced";
  }
}

TEST_F(SessionTest, ARefusedClientDisconnectsItself) {
  Ref<TServer> server = StartServer();
  Joined(*server, "ann");
  Ref<TClient> again = Connecting(server->port, "ann");
  ASSERT_TRUE(Pump([&] { return Saw(*again, 6); }));
  // The refusal reads 0 then 1, the same as a taken name in the table above; the client then drops
  // its connection.
  EXPECT_EQ(Last(SeenBy(*again), 6)->payload, Payload(Wire().u8(0).u8(1)));
  EXPECT_EQ(again->joined, 0);
  EXPECT_FALSE(again->server) << "it dropped the connection";
}

TEST_F(SessionTest, RenameIsGrantedRefusedOrQuiet) {
  Ref<TServer> server = StartServer();
  Ref<TClient> a = Joined(*server, "ann");
  Ref<TClient> b = Joined(*server, "bob");
  // SetName only asks; the local name changes when the grant arrives, and bob then hears the old
  // and new names as id 15.
  a->SetName("cy");
  EXPECT_EQ(a->name, "ann") << "unchanged until the answer";
  ASSERT_TRUE(Pump([&] { return Saw(*b, 15) && a->name == "cy"; }));
  EXPECT_EQ(Last(SeenBy(*b), 15)->payload, Payload(Wire().line("ann").line("cy")));
  EXPECT_EQ(server->FindClientByName("cy"), server->clients[0].get());
  EXPECT_FALSE(server->FindClientByName("ann"));

  // "bob" is taken, so the answer is a single 0 and the name stays "cy".
  a->SetName("bob");
  ASSERT_TRUE(Pump([&] { return Count(SeenBy(*a), 10) == 2; }));
  EXPECT_EQ(Last(SeenBy(*a), 10)->payload, Payload(Wire().u8(0)));
  EXPECT_EQ(a->name, "cy");

  // Asking for one's current name is granted with 1 and the name, but no id-15 notice goes out.
  a->SetName("cy");
  ASSERT_TRUE(Pump([&] { return Count(SeenBy(*a), 10) == 3; }));
  EXPECT_EQ(Last(SeenBy(*a), 10)->payload, Payload(Wire().u8(1).line("cy")));
  Settle(20);
  EXPECT_EQ(Count(SeenBy(*b), 15), 1) << "renaming to one's own name tells nobody";
}

TEST_F(SessionTest, ChatGoesToEveryoneOrToTheNamed) {
  Ref<TServer> server = StartServer();
  Ref<TClient> a = Joined(*server, "ann");
  Ref<TClient> b = Joined(*server, "bob");
  Ref<TClient> c = Joined(*server, "cy");
  // An empty list sends to everyone, the sender included.
  a->Say("hello", {});
  ASSERT_TRUE(Pump([&] { return Saw(*a, 7) && Saw(*b, 7) && Saw(*c, 7); }));
  EXPECT_EQ(Last(SeenBy(*c), 7)->payload, Payload(Wire().line("ann").line("hello")));

  // Named recipients: a duplicate gets one delivery, an unknown name is dropped, and the sender
  // gets nothing this time.
  a->Say("psst", {"cy", "nobody", "cy"});
  ASSERT_TRUE(Pump([&] { return Count(SeenBy(*c), 7) == 2; }));
  Settle(20);
  EXPECT_EQ(Last(SeenBy(*c), 7)->payload, Payload(Wire().line("ann").line("psst")));
  EXPECT_EQ(Count(SeenBy(*c), 7), 2) << "a name given twice gets it once";
  EXPECT_EQ(Count(SeenBy(*b), 7), 1);
  EXPECT_EQ(Count(SeenBy(*a), 7), 1);
  // The three entries are the joins of ann, bob and cy.
  EXPECT_TRUE(serverSeen.size() == 3u) << "chat does not reach the server's callback";
}

TEST_F(SessionTest, PingComesBackWithTheAnsweringAddress) {
  Ref<TServer> server = StartServer();
  Ref<TClient> a = Joined(*server, "ann");
  EXPECT_EQ(a->Ping(kLoopback, server->port), 1);
  ASSERT_TRUE(Pump([&] { return Saw(*a, 4); }));
  const auto& payload = Last(SeenBy(*a), 4)->payload;
  ASSERT_EQ(payload.size(), 12u) << "the time, then the address and port";
  TPacket p(payload);
  p.ReadInt();
  EXPECT_EQ(p.ReadInt(), kLoopback);
  EXPECT_EQ(p.ReadInt(), server->port);
  EXPECT_GE(a->latency, 0);
  EXPECT_EQ(serverSeen.size(), 1u) << "a ping does not reach the server's callback";
}

// A bare host on its own thread that answers every ping, for a client's
// ping to a server it is not connected to.
class PingAnswerer {
 public:
  // Services its host in 5 ms slices on its own thread; a 5-byte packet starting with 3 goes back
  // unchanged but for the first byte turned to 4, so the address and port in ann's event are not
  // in the answer itself.
  PingAnswerer() : host_(4) {
    thread_ = std::thread([this] {
      while (!stop_) {
        ENetEvent e;
        if (enet_host_service(host_.host_, &e, 5) <= 0) continue;
        if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
        if (e.packet->dataLength == 5 && e.packet->data[0] == 3) {
          e.packet->data[0] = 4;
          ENetPacket* answer = enet_packet_create(e.packet->data, 5, 0);
          // ENet takes the packet only when the send succeeds; on failure it is still the caller's
          // to destroy.
          if (enet_peer_send(e.peer, 0, answer) != 0) enet_packet_destroy(answer);
          ++answered;
        }
        // The received packet is destroyed whether or not it was a ping.
        enet_packet_destroy(e.packet);
      }
    });
  }
  ~PingAnswerer() {
    stop_ = true;
    thread_.join();
  }
  int Port() const { return host_.Port(); }
  std::atomic<int> answered{0};

 private:
  RawHost host_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(SessionTest, APingElsewhereKeepsTheOtherEvents) {
  Ref<TServer> server = StartServer();
  Ref<TClient> a = Joined(*server, "ann");
  Ref<TClient> b = Joined(*server, "bob");
  PingAnswerer other;
  // Chat on its way to ann while she waits for the other connection.
  b->Say("meanwhile", {});
  // Only the server and bob are updated here, so the chat reaches ann's side before ann handles
  // anything.
  for (int i = 0; i < 20; ++i) {
    server->Update();
    b->Update();
  }
  ASSERT_EQ(a->Ping(kLoopback, other.Port()), 1);
  ASSERT_TRUE(Pump([&] { return Saw(*a, 4) && Saw(*a, 7); }));
  EXPECT_EQ(Last(SeenBy(*a), 7)->payload, Payload(Wire().line("bob").line("meanwhile")));
  TPacket p(Last(SeenBy(*a), 4)->payload);
  p.ReadInt();
  EXPECT_EQ(p.ReadInt(), kLoopback);
  EXPECT_EQ(p.ReadInt(), other.Port());
  EXPECT_EQ(a->pingpeer, nullptr) << "the ping connection is dropped after the answer";
  EXPECT_TRUE(a->joined) << "the server connection is untouched";
}

TEST_F(SessionTest, QuitIsAcknowledgedAndAnnounced) {
  Ref<TServer> server = StartServer();
  Ref<TClient> a = Joined(*server, "ann");
  Ref<TClient> b = Joined(*server, "bob");
  // Disconnect clears the client's own state at once, before any event is pumped.
  b->Disconnect(0);
  EXPECT_FALSE(b->server);
  EXPECT_EQ(b->joined, 0);
  ASSERT_TRUE(Pump([&] { return Saw(*a, 12); }));
  EXPECT_EQ(Last(SeenBy(*a), 12)->payload, Payload(Wire().line("bob")));
  EXPECT_EQ(server->clients.size(), 1u);
  EXPECT_FALSE(server->FindClientByName("bob"));
  EXPECT_NE(std::find(serverSeen.begin(), serverSeen.end(), "13 bob"), serverSeen.end());
  // With no server left, Send returns 0 instead of sending.
  EXPECT_EQ(b->Send(200, nullptr, 1, 0), 0) << "nothing to send to";
}

TEST_F(SessionTest, KickBansAndDisconnects) {
  Ref<TServer> server = StartServer();
  Ref<TClient> a = Joined(*server, "ann");
  // Kick removes the record at once and bans the client's address, which the later rejoin runs
  // into.
  server->Kick(*server->FindClientByName("ann"));
  EXPECT_TRUE(server->clients.empty());
  EXPECT_EQ(server->IPBanned(kLoopback), 1);
  ASSERT_TRUE(Pump([&] { return Saw(*a, 2); }));
  EXPECT_EQ(a->connected, 0);
  EXPECT_FALSE(a->server);
  // Coming back is turned away without an answer.
  ASSERT_EQ(a->Connect(kLoopback, server->port), 1);
  ASSERT_TRUE(Pump([&] { return Count(SeenBy(*a), 2) == 2; }));
  EXPECT_EQ(Count(SeenBy(*a), 6), 1) << "only the first join was answered";
  EXPECT_TRUE(server->clients.empty());
}

TEST_F(SessionTest, OwnerMessagesReachTheCallbacks) {
  Ref<TServer> server = StartServer();
  Ref<TClient> a = Joined(*server, "ann");
  serverSeen.clear();
  // Ids 200 to 202 below pass through to the callbacks unchanged, with the sender's name on the
  // server side.
  ClientSend(*a, 200, nullptr, 1, 0);
  ASSERT_TRUE(Pump([&] { return !serverSeen.empty(); }));
  EXPECT_EQ(serverSeen[0], "200 ann");
  Ref<TPacket> p = CreatePacket();
  p->WriteLine("data");
  ServerSend(*server, *server->clients[0], 201, p.get(), 1, 0);
  ASSERT_TRUE(Pump([&] { return Saw(*a, 201); }));
  EXPECT_EQ(Last(SeenBy(*a), 201)->payload, Payload(Wire().line("data")));
  BroadcastPacket(*server, 202, nullptr, 1, 0);
  ASSERT_TRUE(Pump([&] { return Saw(*a, 202); }));
  EXPECT_TRUE(Last(SeenBy(*a), 202)->payload.empty()) << "no packet for an id alone";
}

TEST_F(SessionTest, ASecondJoinOnOneConnectionReplacesTheRecord) {
  Ref<TServer> server = StartServer();
  auto* raw = new RawHost();
  raws.push_back(raw);
  ENetPeer* peer = raw->Connect(server->port);
  ASSERT_TRUE(Pump([&] { return !raw->connected.empty(); }));
  // The join: version 17 and the name.
  raw->Send(peer, Wire(5).u16(17).line("first").bytes);
  ASSERT_TRUE(Pump([&] { return server->FindClientByName("first"); }));
  // Names from a peer are cut to 16 characters.
  raw->Send(peer, Wire(5).u16(17).line("abcdefghijklmnopqrstuvwxyz").bytes);
  // The second join is answered like a fresh one, accepted with no other names listed, after a
  // quit notice, id 12, naming the replaced "first".
  ASSERT_TRUE(Pump([&] { return raw->Messages(6).size() == 2; }));
  EXPECT_EQ(raw->Messages(12).at(0).bytes, Wire(12).line("first").bytes);
  EXPECT_EQ(raw->Messages(6)[1].bytes, Wire(6).u8(1).u8(0).bytes);
  ASSERT_EQ(server->clients.size(), 1u);
  EXPECT_EQ(server->clients[0]->name, "abcdefghijklmnop");
  EXPECT_EQ(server->clientmap.size(), 1u);
  // The connection was not reset: it still answers.
  raw->Send(peer, Wire(3).i32(9).bytes);
  ASSERT_TRUE(Pump([&] { return !raw->Messages(4).empty(); }));
  EXPECT_EQ(raw->disconnects, 0);
}

TEST_F(SessionTest, FreeingTheHostClearsEveryRecordsPeer) {
  Ref<TServer> server = StartServer();
  Joined(*server, "ann");
  Ref<TClient> record(server->clients[0].get());
  server->Free();
  EXPECT_EQ(server->enethost, nullptr);
  EXPECT_EQ(record->enetpeer, nullptr);
  EXPECT_THROW(server->Send(*record, 200, nullptr, 1, 0), EngineError);
  EXPECT_THROW(server->Update(), EngineError);
  EXPECT_EQ(server->Relay(nullptr, 200, nullptr, 1, 0), 0) << "nobody left to relay to";
}

TEST_F(SessionTest, LocalMisuseRaisesTheNamedErrors) {
  auto record = New<TClient>();
  auto serverRecord = New<TServer>();
  struct Case {
    const char* message;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"Remote client cannot connect to server.", [&] { record->Connect(0, 7777); }},
      {"Can't update a remote server.", [&] { record->Disconnect(0); }},
      {"Can't update a remote server.", [&] { record->Update(); }},
      {"Can't ping remote client.", [&] { record->Ping(kLoopback, 1); }},
      {"Can't send to local client.", [&] { serverRecord->Send(*record, 200, nullptr, 0, 0); }},
      {"Unsupported entity class.", [&] { serverRecord->SyncEntity(*CreatePivot(nullptr), 0, nullptr); }},
      {"Client is not connected.",
       [&] {
         record->connected = 1;
         record->Send(200, nullptr, 0, 0);
       }},
  };
  // Each call must throw EngineError whose text equals the listed message; a call that returns
  // normally adds a failure naming the expected message.
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error: " << c.message;
    } catch (const EngineError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace net_test
