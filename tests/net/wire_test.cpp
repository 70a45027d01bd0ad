// The bytes on the wire: the packet's number and line encodings, and every
// message id as a client and as a server put it into an ENet packet, read
// by a raw ENet host on the other side.
#include <gtest/gtest.h>

#include "engine/platform/clock.h"
#include "engine/scene/controller.h"
#include "net_fixture.h"

namespace net_test {
namespace {

// Widens each int to one byte, so a case can write 255 or 0xab without casts; values above 255
// would be narrowed.
std::vector<std::uint8_t> Of(std::initializer_list<int> b) { return {b.begin(), b.end()}; }

// Each case writes into a fresh packet and compares every byte. Numbers go low byte first, so
// WriteShort(0x1234) gives 0x34, 0x12. WriteFloat16(1.0f) still writes four bytes, the
// single-precision 1.0. Each line gets CR LF, and bytes above 127 pass through unchanged.
TEST(PacketTest, WritesLittleEndianNumbersAndCrLfLines) {
  struct Case {
    const char* what;
    std::function<void(TPacket&)> write;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"byte", [](TPacket& p) { p.WriteByte(0xab); }, Of({0xab})},
      {"short", [](TPacket& p) { p.WriteShort(17); }, Of({17, 0})},
      {"short high", [](TPacket& p) { p.WriteShort(0x1234); }, Of({0x34, 0x12})},
      {"int", [](TPacket& p) { p.WriteInt(0x01020304); }, Of({4, 3, 2, 1})},
      {"int -1", [](TPacket& p) { p.WriteInt(-1); }, Of({255, 255, 255, 255})},
      {"float16 is a full float", [](TPacket& p) { p.WriteFloat16(1.0f); }, Of({0, 0, 0x80, 0x3f})},
      {"line", [](TPacket& p) { p.WriteLine("ab"); }, Of({'a', 'b', 13, 10})},
      {"empty line", [](TPacket& p) { p.WriteLine(""); }, Of({13, 10})},
      {"8-bit line", [](TPacket& p) { p.WriteLine("\xe4"); }, Of({0xe4, 13, 10})},
  };
  for (const auto& c : cases) {
    TPacket p;
    c.write(p);
    EXPECT_EQ(BytesOf(&p), c.bytes) << c.what;
  }
}

// A line ends at LF, at a zero byte or at the end of the data, and a CR is dropped wherever it
// sits. So "a\rb\nc" reads as "ab" and "c", and "\r\n\r\n" reads as two empty lines, not three.
TEST(PacketTest, ReadsLinesUpToLfZeroOrEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"ab\r\ncd\r\n", {"ab", "cd"}},
      {"a\rb\nc", {"ab", "c"}},
      {std::string("ab\0cd", 5), {"ab", "cd"}},
      {"\r\n\r\n", {"", ""}},
      {"tail", {"tail"}},
  };
  for (const auto& c : cases) {
    // The case's std::string was built with an explicit length of 5, so the embedded zero byte
    // reaches the packet.
    TPacket p(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
    std::vector<std::string> got;
    while (!p.Eof()) got.push_back(p.ReadLine());
    EXPECT_EQ(got, c.lines) << c.bytes;
    // Past the end, ReadLine quietly returns "", while ReadRequiredLine throws StreamError.
    EXPECT_EQ(p.ReadLine(), "") << "past the end";
    EXPECT_THROW(p.ReadRequiredLine(), StreamError) << "a peer's line that is not there";
  }
}

TEST(PacketTest, CopyHoldsTheWholeContentAtPositionZero) {
  TPacket p;
  p.WriteInt(7);
  p.WriteLine("x");
  // Moving to position 2 first shows that the copy does not take over the read position: it starts
  // at 0 with all bytes.
  p.Seek(2);
  Ref<TPacket> c = p.Copy();
  EXPECT_EQ(c->Pos(), 0);
  EXPECT_EQ(BytesOf(c.get()), BytesOf(&p));
  EXPECT_EQ(c->ReadInt(), 7);
  EXPECT_EQ(c->ReadLine(), "x");
}

// Three bytes are too few for a four-byte int, and one byte is too few for a two-byte short.
TEST(PacketTest, ShortReadsRaiseStreamErrors) {
  TPacket p(std::vector<std::uint8_t>{1, 2, 3});
  EXPECT_THROW(p.ReadInt(), StreamError);
  TPacket q(std::vector<std::uint8_t>{1});
  EXPECT_THROW(q.ReadShort(), StreamError);
}

// One step of a conversation: what a terminal does, and the message the raw
// host must then receive, byte for byte, on the channel.
struct Step {
  const char* what;
  std::function<void()> act;
  // This is a function rather than a value, so it is built after act and can use what act set,
  // such as the controller's rotation or the send sequence.
  std::function<Wire()> expected;
  int channel = 0;
};

class WireTest : public NetTest {
 protected:
  // Runs the steps in order, each waiting for its message at the raw host
  // after the one the step before found there.
  void Run(RawHost& raw, const std::vector<Step>& steps) {
    // The cursor lives in cursors_ for each host, so a later Run on the same host starts after the
    // last match. A message can be matched only once, and unmatched messages before a match are
    // passed over.
    std::size_t& cursor = cursors_[&raw];
    for (const auto& s : steps) {
      s.act();
      const std::vector<std::uint8_t> want = s.expected().bytes;
      // The predicate scans only messages after the cursor and needs both equal bytes and the
      // step's channel.
      ASSERT_TRUE(Pump([&] {
        for (std::size_t i = cursor; i < raw.received.size(); ++i)
          if (raw.received[i].bytes == want && raw.received[i].channel == s.channel) {
            cursor = i + 1;
            return true;
          }
        return false;
      })) << s.what;
    }
  }
  // The clock is held still and moved on by hand: a physics message goes
  // out only where a step moves it.
  void HoldClock() {
    platform::SetFixedClockStep(50);
    platform::AdvanceFrameClock();
    platform::AdvanceFrameClock();
  }

 private:
  // Keyed by host address, one cursor for each raw host a test drives.
  std::map<RawHost*, std::size_t> cursors_;
};

TEST_F(WireTest, WhatAClientSends) {
  HoldClock();
  auto* raw = new RawHost();
  raws.push_back(raw);
  Ref<TClient> client = Connecting(raw->Port(), "ann");
  // Both sides must be connected before connected[0] can be used as the peer to send the pong
  // through.
  ASSERT_TRUE(Pump([&] { return !raw->connected.empty() && client->connected; }));
  ENetPeer* peer = raw->connected[0];
  // Taken once, because the held clock does not move before the ping step, so the client's ping
  // must carry this same value.
  const int now = static_cast<int>(platform::MilliSecs());
  Ref<TController> c;
  int sequence = 0;
  // The first step has no action because Connecting already sent the join. The value 17 is the
  // version the server accepts; the server test shows 16 refused.
  Run(*raw,
      {
          {"join on connecting", [] {}, [] { return Wire(5).u16(17).line("ann"); }},
          {"join again", [&] { client->Join(); }, [] { return Wire(5).u16(17).line("ann"); }},
          {"rename", [&] { client->SetName("bob"); }, [] { return Wire(9).line("bob"); }},
          {"rename cut to 16", [&] { client->SetName("abcdefghijklmnopqrst"); },
           [] { return Wire(9).line("abcdefghijklmnop"); }},
          {"chat to everyone", [&] { client->Say("hi all", {}); }, [] { return Wire(7).u8(0).line("hi all"); }, 1},
          {"chat to two", [&] { client->Say("psst", {"cy", "di"}); },
           [] { return Wire(7).u8(2).line("psst").line("cy").line("di"); }, 1},
          {"ping", [&] { client->Ping(0, 0); }, [&] { return Wire(3).i32(now); }},
          {"pong", [&] { raw->Send(peer, Wire(3).i32(0x01020304).bytes); },
           [] { return Wire(4).i32(0x01020304); }},
          {"owner message", [&] { client->Send(200, nullptr, 1, 3); }, [] { return Wire(200); }, 3},
          {"entity",
           [&] {
             // The expected rotation is read from the controller after this act, so the test does
             // not depend on what CreateController makes of its angle.
             c = CreateController(1.75f, 0.25f, 0.5f, 45, 0);
             c->SetPosition(TVec3{1, 2, 3}, 1);
             SyncNetworkEntity(*client, *c);
           },
           [&] {
             const TVec3 r = c->rotation;
             return Wire(16).u16(1).i32(0).i32(0x10000).f32(1.75f).f32(0.25f).vec(1, 2, 3).vec(r.x, r.y, r.z);
           }},
          {"physics",
           [&] {
             c->SetPosition(TVec3{4, 5, 6}, 1);
             platform::AdvanceFrameClock();
             // Read before Update, so the expected physics message carries the sequence number
             // that this update sends with.
             sequence = client->physicssenditerator;
             client->Update();
           },
           [&] {
             const TVec3 r = c->GetRotation(1);
             return Wire(17).u16(1).i32(sequence).u8(30).i32(0).u8(1).vec(4, 5, 6).vec(r.x, r.y, r.z);
           },
           2},
          {"remove", [&] { c->Free(); }, [] { return Wire(18).i32(0); }},
          // Read before the client's next update sends the disconnection,
          // which would overtake it.
          {"quit",
           [&] {
             client->Disconnect(0);
             raw->Service();
           },
           [] { return Wire(13); }},
      });
}

// Two raw hosts play clients. Run alternates between them, and each host's cursor keeps its own
// order, so a broadcast that reached zed during amy's steps is still found later.
TEST_F(WireTest, WhatAServerSends) {
  HoldClock();
  Ref<TServer> server = StartServer();
  auto* zed = new RawHost();
  auto* amy = new RawHost();
  raws.push_back(zed);
  raws.push_back(amy);
  ENetPeer* toServer = zed->Connect(server->port);
  ENetPeer* amyToServer = amy->Connect(server->port);
  ASSERT_TRUE(Pump([&] { return !zed->connected.empty() && !amy->connected.empty(); }));
  // The Wire is captured by value because the argument is a temporary. The host and peer are
  // captured by reference and outlive every step.
  auto zedSends = [&](const Wire& w) { return [&, w] { zed->Send(toServer, w.bytes); }; };
  auto amySends = [&](const Wire& w) { return [&, w] { amy->Send(amyToServer, w.bytes); }; };
  Ref<TController> c;
  int sequence = 0;
  Run(*zed, {
                {"join answer, accepted", zedSends(Wire(5).u16(17).line("zed")), [] { return Wire(6).u8(1).u8(0); }},
                {"player joined, to everyone", [] {}, [] { return Wire(11).line("zed"); }},
            });
  // Refusals answer u8(0) followed by a reason, 2 for the wrong version and 1 for a taken name.
  // Acceptance sends u8(1), the count of other players and their names.
  Run(*amy, {
                {"wrong version", amySends(Wire(5).u16(16).line("amy")), [] { return Wire(6).u8(0).u8(2); }},
                {"name taken", amySends(Wire(5).u16(17).line("zed")), [] { return Wire(6).u8(0).u8(1); }},
                {"accepted with the others' names", amySends(Wire(5).u16(17).line("amy")),
                 [] { return Wire(6).u8(1).u8(1).line("zed"); }},
            });
  Run(*zed, {
                {"the second joined", [] {}, [] { return Wire(11).line("amy"); }},
                {"rename granted", zedSends(Wire(9).line("zoe")), [] { return Wire(10).u8(1).line("zoe"); }},
                {"new name, to everyone", [] {}, [] { return Wire(15).line("zed").line("zoe"); }},
                {"rename refused", zedSends(Wire(9).line("amy")), [] { return Wire(10).u8(0); }},
                {"chat to everyone", zedSends(Wire(7).u8(0).line("hello")),
                 [] { return Wire(7).line("zoe").line("hello"); }},
                {"pong", zedSends(Wire(3).i32(-5)), [] { return Wire(4).i32(-5); }},
                {"owner message", [&] { server->Send(*server->FindClientByName("zoe"), 77, nullptr, 1, 4); },
                 [] { return Wire(77); }, 4},
                {"entity",
                 [&] {
                   c = CreateController(2, 0.5f, 0.5f, 45, 0);
                   c->SetPosition(TVec3{-1, 0, 1}, 1);
                   SyncNetworkEntity(*server, *c);
                 },
                 [&] {
                   const TVec3 r = c->rotation;
                   return Wire(16).u16(1).i32(0).i32(0x10000).f32(2).f32(0.5f).vec(-1, 0, 1).vec(r.x, r.y, r.z);
                 }},
                {"physics",
                 [&] {
                   c->SetPosition(TVec3{0, 1, 0}, 1);
                   platform::AdvanceFrameClock();
                   sequence = server->physicssenditerator;
                   server->Update();
                 },
                 [&] {
                   const TVec3 r = c->GetRotation(1);
                   return Wire(17).u16(1).i32(sequence).u8(30).i32(0).u8(1).vec(0, 1, 0).vec(r.x, r.y, r.z);
                 },
                 2},
                {"remove", [&] { c->Free(); }, [] { return Wire(18).i32(0); }},
            });
  // The private chat comes from zed but is expected at amy, with the sender shown as "zoe". The
  // empty message 13 is answered with 14.
  Run(*amy, {
                {"chat to a named player", zedSends(Wire(7).u8(1).line("psst").line("amy")),
                 [] { return Wire(7).line("zoe").line("psst"); }, 1},
                {"quit acknowledged", amySends(Wire(13)), [] { return Wire(14); }},
            });
  // Amy's quit is then broadcast to zed as message 12 with her name.
  Run(*zed, {{"player left, to everyone", [] {}, [] { return Wire(12).line("amy"); }}});
}

}  // namespace
}  // namespace net_test
