// A hostile peer: a raw ENet host sends a table of malformed messages to a
// server and to a client. Each is dropped with one warning (or ignored),
// nothing crashes or opens a box, the tables stay bounded, and the
// connection goes on working.
#include <gtest/gtest.h>

#include <limits>

#include "net_fixture.h"
#include "support/test_log.h"

namespace net_test {
namespace {

// One row of a hostile table: a label that names the row in failure messages, the exact bytes to
// send, and a log substring whose count must rise once the row has been handled.
struct Malformed {
  const char* what;
  std::vector<std::uint8_t> bytes;
  const char* warning;  // the text of its one warning
};

// The entity record that the id rows share, so only the id varies between them: id, class 0x10000,
// floats 2 and 0.5, then two zero vectors.
Wire Controller(std::int64_t id) { return Wire().i32(id).i32(0x10000).f32(2).f32(0.5f).vec(0, 0, 0).vec(0, 0, 0); }

class HostileTest : public NetTest {
 protected:
  // Sends each message and waits for its one warning.
  void SendAll(RawHost& raw, ENetPeer* peer, const std::vector<Malformed>& table) {
    // Each row is checked on its own: the counts taken here are compared after the send, so
    // earlier rows' warnings don't matter.
    for (const auto& m : table) {
      const int before = test_support::LogCount(m.warning);
      const int warnings = test_support::LogCount("Warning: ");
      // Reliable by default, so the message arrives and must be handled rather than lost.
      raw.Send(peer, m.bytes);
      ASSERT_TRUE(Pump([&] { return test_support::LogCount(m.warning) > before; })) << m.what;
      // A few extra rounds give a second, late warning time to appear before the total is checked.
      Settle(5);
      EXPECT_EQ(test_support::LogCount("Warning: "), warnings + 1) << m.what << ": one warning";
      // The "Error: " count is cumulative over the whole log, so a single error anywhere fails
      // every later row too.
      EXPECT_EQ(test_support::LogCount("Error: "), 0) << m.what;
    }
  }
};

TEST_F(HostileTest, AServerDropsMalformedMessagesAndKeepsTheConnection) {
  Ref<TServer> server = StartServer();
  Ref<TClient> bystander = Joined(*server, "ann");
  // Owned through `raws`, which TearDown deletes, so an early ASSERT return leaks nothing.
  auto* raw = new RawHost();
  raws.push_back(raw);
  ENetPeer* peer = raw->Connect(server->port);
  ASSERT_TRUE(Pump([&] { return !raw->connected.empty(); }));
  // A well-formed join: id 5, version 17 as two little-endian bytes, then the name and CR LF; the
  // malformed join rows below cut this same layout short.
  raw->Send(peer, Wire(5).u16(17).line("evil").bytes);
  ASSERT_TRUE(Pump([&] { return server->FindClientByName("evil"); }));
  TClient* record = server->FindClientByName("evil");

  // Sent through i32 it becomes 0x7FFFFFFF, the largest id a 32-bit field can hold.
  const std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  SendAll(*raw, peer,
          {
              {"empty packet", {}, "empty packet"},
              {"join without payload", Wire(5).bytes, "message 5"},
              {"join cut in its version", Wire(5).u8(17).bytes, "message 5"},
              {"join without a name", Wire(5).u16(17).bytes, "message 5"},
              {"chat without payload", Wire(7).bytes, "message 7"},
              {"chat naming more than it holds", Wire(7).u8(200).line("hi").line("ann").bytes, "message 7"},
              {"rename without payload", Wire(9).bytes, "message 9"},
              {"pong cut short", Wire(4).u8(1).u8(2).bytes, "message 4"},
              {"entities without payload", Wire(16).bytes, "message 16"},
              {"entities counting more than they hold", Wire(16).u16(40).raw("xyz").bytes, "message 16"},
              {"entity record cut short", Wire(16).u16(1).i32(0).i32(0x10000).f32(2).bytes, "message 16"},
              {"entity id -1", Wire(16).u16(1).add(Controller(-1)).bytes, "message 16"},
              {"entity id 2^31-1", Wire(16).u16(1).add(Controller(kMax)).bytes, "message 16"},
              {"entity id 65536", Wire(16).u16(1).add(Controller(65536)).bytes, "message 16"},
              {"unknown class", Wire(16).u16(1).i32(0).i32(0x1234).raw(std::string(40, 'x')).bytes,
               "Unknown entity type 4660"},
              {"controller of no size", Wire(16).u16(1).i32(0).i32(0x10000).f32(0).f32(-1).vec(0, 0, 0).vec(0, 0, 0)
                                            .bytes,
               "message 16"},
              {"position not a number",
               Wire(16).u16(1).i32(0).i32(0x10000).f32(2).f32(0.5f).vec(std::numeric_limits<float>::quiet_NaN(), 0, 0)
                   .vec(0, 0, 0)
                   .bytes,
               "message 16"},
              {"model outside the paths",
               Wire(16).u16(1).i32(0).i32(4).line("../nowhere.gmf").vec(0, 0, 0).vec(0, 0, 0).bytes,
               "Failed to load model"},
              {"physics without payload", Wire(17).bytes, "message 17"},
              {"physics counting more than it holds", Wire(17).u16(3).i32(1).u8(30).i32(0).u8(0).bytes, "message 17"},
              {"removal without payload", Wire(18).bytes, "message 18"},
              {"removal of nothing", Wire(18).i32(99).bytes, "Entity does not exist 99"},
          });
  // No malformed entity row may create a record or grow the table before failing.
  EXPECT_TRUE(record->networkentities.empty()) << "nothing was made, nothing grew";

  // The largest id is taken, and sizes the table to its bound.
  raw->Send(peer, Wire(16).u16(1).add(Controller(65535)).bytes);
  // An id of 65535 is accepted, and the table then holds 65536 slots, one for every id from 0 to
  // 65535.
  ASSERT_TRUE(Pump([&] { return record->GetRemoteNetworkEntity(65535); }));
  EXPECT_EQ(record->networkentities.size(), 65536u);

  // Still joined, still answered, still heard by the others.
  raw->Send(peer, Wire(3).i32(42).bytes);
  raw->Send(peer, Wire(7).u8(0).line("still here").bytes);
  // The bystander must receive the chat as message 7, proving the relay still works.
  ASSERT_TRUE(Pump([&] { return !raw->Messages(4).empty() && Saw(*bystander, 7); }));
  EXPECT_EQ(raw->disconnects, 0);
  // Same pointer: the connection was never dropped and rejoined as a new client.
  EXPECT_EQ(server->FindClientByName("evil"), record);
}

// Here the raw host plays the server that the client connects to.
TEST_F(HostileTest, AClientDropsMalformedMessagesAndHearsOnlyItsServer) {
  auto* raw = new RawHost();
  raws.push_back(raw);
  Ref<TClient> client = Connecting(raw->Port(), "ann");
  ASSERT_TRUE(Pump([&] { return !raw->connected.empty() && client->connected; }));
  // The raw host's first connection is the client, since no other peer has connected to it yet.
  ENetPeer* peer = raw->connected[0];
  SendAll(*raw, peer,
          {
              {"join answer without payload", Wire(6).bytes, "message 6"},
              {"rename answer without a name", Wire(10).u8(1).bytes, "message 10"},
              {"pong cut short", Wire(4).u8(9).bytes, "message 4"},
              {"entities counting more than they hold", Wire(16).u16(7).bytes, "message 16"},
              {"entity id -1", Wire(16).u16(1).add(Controller(-1)).bytes, "message 16"},
              {"removal of nothing", Wire(18).i32(7).bytes, "Entity does not exist 7"},
          });
  // The client keeps its replicated entities under its server record, which must stay empty.
  EXPECT_TRUE(client->server->networkentities.empty());

  // A stranger that connects to the client is turned away unheard.
  auto* stranger = new RawHost();
  raws.push_back(stranger);
  // The client's own listening port, reached directly instead of through the raw server.
  ENetPeer* intruder = stranger->Connect(client->port);
  ASSERT_TRUE(Pump([&] { return !stranger->connected.empty(); }));
  stranger->Send(intruder, Wire(16).u16(1).add(Controller(3)).bytes);
  stranger->Send(intruder, Wire(201).bytes);
  // The client must end this connection itself.
  ASSERT_TRUE(Pump([&] { return stranger->disconnects == 1; }));
  // Extra rounds let any late handling of the stranger's messages show up before checking.
  Settle(20);
  EXPECT_TRUE(client->server->networkentities.empty());
  EXPECT_FALSE(Saw(*client, 201));

  // The server's own messages still arrive.
  raw->Send(peer, Wire(6).u8(1).u8(0).bytes);
  // And a ping from it is still answered with message 4.
  raw->Send(peer, Wire(3).i32(5).bytes);
  ASSERT_TRUE(Pump([&] { return client->joined == 1 && !raw->Messages(4).empty(); }));
}

}  // namespace
}  // namespace net_test
