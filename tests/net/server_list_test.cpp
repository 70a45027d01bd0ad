// The game-server list against a small HTTP server on loopback that records
// the request lines it gets: URL encoding, the publish, keep-alive and
// withdraw requests, error statuses, the list answer, and the "http"
// stream's limits.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "engine/core/stream.h"
#include "engine/net/http_stream.h"
#include "engine/net/server_list.h"
#include "engine/platform/clock.h"
#include "net_fixture.h"

namespace net_test {
namespace {

// A one-connection-at-a-time HTTP server on 127.0.0.1 that records each
// request line and answers with the status and body it is given.
class ListService {
 public:
  // Binds loopback with port 0 so the system picks a free port, then reads it back with
  // getsockname for Address before the serving thread starts.
  ListService() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(kLoopback);
    a.sin_port = 0;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(fd_, 8), 0);
    socklen_t size = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // Serve polls in 10 ms slices and checks stop_ between them, so setting it ends the thread
  // within one slice; the join comes before close so the thread never polls a closed socket.
  ~ListService() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }

  std::string Address(const std::string& path = "/gameservers/gameservers.php") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  void Answer(int status, std::string body, bool silent = false) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
    silent_ = silent;
  }
  // Returns a copy under the lock, since Serve appends from its own thread.
  std::vector<std::string> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // One connection at a time: reads until the blank line that ends the headers, 2 s of silence or
  // the peer closing, records the request line, answers, then closes; with HTTP/1.0 and no
  // Content-Length the close marks the end of the body.
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 2000) <= 0) break;
        const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      std::string answer;
      bool silent;
      {
        std::lock_guard lock(mutex_);
        // With no CRLF at all, find gives npos and substr keeps the whole request.
        requests_.push_back(request.substr(0, request.find("\r\n")));
        answer = "HTTP/1.0 " + std::to_string(status_) + " X\r\nContent-Type: text/plain\r\n\r\n" + body_;
        // The answer settings are copied under the lock so an Answer call from the test thread
        // cannot change them halfway through a reply.
        silent = silent_;
      }
      if (silent) {
        // Holds the connection without a word until the client gives up.
        pollfd q{c, POLLIN, 0};
        // Waits until the client sends, closes or errs, so poll stops returning 0, or until stop_
        // is set, never writing a byte.
        while (!stop_ && ::poll(&q, 1, 10) == 0) {
        }
      } else {
        for (std::size_t sent = 0; sent < answer.size();) {
          // send may write only part, so the loop advances by n; MSG_NOSIGNAL turns a write to a
          // client that already closed into an error return instead of SIGPIPE.
          const ssize_t n = ::send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += static_cast<std::size_t>(n);
        }
      }
      ::close(c);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  int status_ = 200;
  std::string body_;
  bool silent_ = false;
  std::vector<std::string> requests_;
};

// Expected request line for the list path; the query is appended directly after the path.
std::string Get(const std::string& query) { return "GET /gameservers/gameservers.php" + query + " HTTP/1.0"; }

class ServerListTest : public NetTest {
 protected:
  // Restores the timeouts and list address that tests change, so no setting carries into a later
  // test.
  void TearDown() override {
    net::SetHttpTimeouts(5000, 10000);
    net::SetGameServerListAddress(net::kDefaultGameServerList);
    NetTest::TearDown();
  }
  ListService service;
};

// The cases show letters, digits and "()*-._` passing through, while every other byte, including
// controls, DEL and bytes above 0x7F, becomes % and two uppercase hex digits; empty text stays
// empty.
TEST(EncodeURLTest, EscapesWhatAQueryValueMayNotHold) {
  struct Case {
    std::string text, encoded;
  };
  const Case cases[] = {
      {"a b", "a%20b"},
      {"x&y=z", "x%26y%3Dz"},
      {"", ""},
      {"'%<>\\^[]+$,@:;/!#?=&", "%27%25%3C%3E%5C%5E%5B%5D%2B%24%2C%40%3A%3B%2F%21%23%3F%3D%26"},
      {"|{}~", "%7C%7B%7D%7E"},
      {"\t\r\n\x7f", "%09%0D%0A%7F"},
      {"\xe4\xff", "%E4%FF"},
      {"Az09\"()*-._`", "Az09\"()*-._`"},
  };
  for (const auto& c : cases) EXPECT_EQ(TServer::EncodeURL(c.text), c.encoded) << c.text;
}

// The servername value is the port, a literal "|", then the encoded name; lastrefreshtime must
// fall between the clock readings taken around the call.
TEST_F(ServerListTest, PublishSendsTheServersLineAndAnEmptyAnswerAccepts) {
  Ref<TServer> server = StartServer();
  const int before = static_cast<int>(platform::MilliSecs());
  EXPECT_EQ(PublishServer(*server, "My Server", "Race", service.Address()), 1);
  const int after = static_cast<int>(platform::MilliSecs());
  ASSERT_EQ(service.Requests().size(), 1u);
  EXPECT_EQ(service.Requests()[0],
            Get("?action=addserver&gamename=Race&servername=" + std::to_string(server->port) + "|My%20Server"));
  EXPECT_EQ(server->url, service.Address());
  EXPECT_GE(server->lastrefreshtime, before);
  EXPECT_LE(server->lastrefreshtime, after);
}

// Publish fails on any non-empty answer text or non-200 status but still stores the URL; Refresh,
// with the same answer still set, returns 1 for the 200 case, so it goes by the status alone.
TEST_F(ServerListTest, AnAnswerWithTextOrAnErrorStatusFails) {
  struct Case {
    const char* what;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"a reason", 200, "\r\n  name in use  \r\n"},
      {"not found", 404, ""},
      {"server error", 500, ""},
  };
  for (const auto& c : cases) {
    Ref<TServer> server = StartServer();
    service.Answer(c.status, c.body);
    EXPECT_EQ(server->Publish("s", "g", service.Address()), 0) << c.what;
    EXPECT_EQ(server->url, service.Address()) << c.what << ": kept for the keep-alive and the withdrawal";
    EXPECT_EQ(server->Refresh(), c.status == 200 ? 1 : 0) << c.what;
  }
  service.Answer(500, "");
  EXPECT_TRUE(TServer::Query("g", service.Address()).empty());
}

TEST_F(ServerListTest, QueryResolvesEachListedHost) {
  // Lines are trimmed and blank ones dropped; the text before the first "|" is looked up and its
  // number put in front of the whole line, 0 when the lookup fails as for "bad host"; a line
  // without "|" is taken whole as the host.
  service.Answer(200, "127.0.0.1|Alpha|7777\r\n\r\n   \r\n  localhost|Beta  \nbad host|x\nno-bar\n");
  const auto servers = TServer::Query("My Game", service.Address());
  EXPECT_EQ(service.Requests().back(), Get("?action=listservers&gamename=My%20Game"));
  EXPECT_EQ(servers, (std::vector<std::string>{"2130706433|127.0.0.1|Alpha|7777", "2130706433|localhost|Beta",
                                               "0|bad host|x", "0|no-bar"}));
}

TEST_F(ServerListTest, QueryWithoutAnAddressAsksTheSetOne) {
  net::SetGameServerListAddress("http::127.0.0.1:" + service.Address().substr(17));
  service.Answer(200, "127.0.0.1|only\r\n");
  EXPECT_EQ(TServer::Query("g", "").size(), 1u);
  EXPECT_EQ(service.Requests().size(), 1u);
}

TEST_F(ServerListTest, TheEntryIsKeptAliveAndWithdrawn) {
  Ref<TServer> server = StartServer();
  // Each clock step is half the refresh interval: after one step nothing is sent, after three (1.5
  // intervals) one refresh goes out, and a second Update at the same time sends nothing more.
  platform::SetFixedClockStep(TServer::kRefreshInterval / 2);
  ASSERT_EQ(server->Publish("s", "g", service.Address()), 1);
  server->Update();
  platform::AdvanceFrameClock();
  server->Update();
  EXPECT_EQ(service.Requests().size(), 1u) << "not before 4 minutes";
  platform::AdvanceFrameClock();
  platform::AdvanceFrameClock();
  server->Update();
  ASSERT_EQ(service.Requests().size(), 2u);
  EXPECT_EQ(service.Requests()[1], Get("?action=refreshserver"));
  server->Update();
  EXPECT_EQ(service.Requests().size(), 2u);
  // Freeing a published server sends the removal before returning and clears url.
  server->Free();
  ASSERT_EQ(service.Requests().size(), 3u);
  EXPECT_EQ(service.Requests()[2], Get("?action=removeserver"));
  EXPECT_TRUE(server->url.empty());
}

// Without a publish there is no URL, so neither an Update two intervals on nor Free contacts the
// service.
TEST_F(ServerListTest, AServerThatNeverPublishedStaysQuiet) {
  Ref<TServer> server = StartServer();
  platform::SetFixedClockStep(TServer::kRefreshInterval);
  platform::AdvanceFrameClock();
  platform::AdvanceFrameClock();
  server->Update();
  server->Free();
  EXPECT_TRUE(service.Requests().empty());
}

TEST_F(ServerListTest, OnlyPlainHttpAddressesWithinTheLimitsAreRequested) {
  Ref<TServer> server = StartServer();
  // A port nobody listens on: the service's, once it is closed, is not
  // known; a fresh socket's bound and closed port is.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 gets a free port from the system; it is read back and the socket closed, leaving a port
  // that nothing listens on.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(kLoopback);
  socklen_t size = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
  ::close(s);
  const std::string closed = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/list";
  struct Case {
    const char* what;
    std::string address;
  };
  const Case cases[] = {
      {"https", "https://127.0.0.1/list"},
      {"a file", "/etc/hostname"},
      {"another protocol", "abstract::list"},
      {"a host with a space", "http://bad host/list"},
      {"no one listening", closed},
  };
  // Each address fails without any request reaching the service.
  for (const auto& c : cases) EXPECT_EQ(server->Publish("s", "g", c.address), 0) << c.what;
  EXPECT_TRUE(service.Requests().empty());

  // Shorter timeouts let the silent case below fail quickly.
  net::SetHttpTimeouts(1000, 100);
  service.Answer(200, "", true);
  EXPECT_EQ(server->Publish("s", "g", service.Address()), 0) << "an answer that never comes";
  // One byte over kMaxHttpAnswer is enough to make Query return an empty list.
  service.Answer(200, std::string(net::kMaxHttpAnswer + 1, 'x'));
  EXPECT_TRUE(TServer::Query("g", service.Address()).empty()) << "an answer too long";
  EXPECT_FALSE(streams::OpenWrite("http::127.0.0.1:1/x")) << "nothing is written to the web";
}

}  // namespace
}  // namespace net_test
