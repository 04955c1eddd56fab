/*
 * Runs the real server on a loopback port and talks to it over blocking sockets, from single
 * requests up to floods, stalled clients and shutdown. Most tests share a fixture in which the
 * server's handler passes requests to the API, which works on the guest book. A connect can
 * succeed before the server has accepted the socket, so tests that depend on the number of
 * connections poll openConnections first.
 */
#include "player/guests/guest_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "player/guests/http_test_client.h"

namespace melodrix::guests {
namespace {

using testing::TestConnection;
using namespace std::chrono_literals;

// The token the fixture's API is built with; the request table expects 401 without one and 403
// with a different one.
constexpr char kToken[] = "00112233445566778899aabbccddeeff";

// The order of members matters: the server is declared after the book and the API, so it is
// destroyed first and its thread has ended before the objects its handler uses go away.
struct ServerFixture : ::testing::Test {
    void SetUp() override {
        book.setCatalog(std::make_shared<SongCatalog>(std::vector<SongEntry>{
            {"d1", "1 Калинка", "disc"}, {"d2", "2 Катюша", "disc"}, {"f9", "Yesterday", "file"}}));
        GuestServer::Limits limits;
        limits.requestTime = 3000ms;  // the default 5 s, shortened for the test's sake
        server = std::make_unique<GuestServer>(
            [this](const HttpRequest& r) { return api.handle(r); }, limits);
        // Port 0 takes any free port, so test runs do not compete for a fixed one.
        port = server->start("127.0.0.1", 0);
    }
    // The path already holds a "?" afterwards, so callers add further parameters with "&".
    std::string t(const std::string& path) { return path + "?t=" + kToken; }

    GuestBook book;
    GuestApi api{kToken, book, "<!DOCTYPE html>page"};
    std::unique_ptr<GuestServer> server;
    unsigned short port = 0;
};

TEST_F(ServerFixture, GoodAndHostileRequests) {
    struct Case {
        std::string method, target, body;
        int status;
    };
    // Far over the 40 characters a singer's name may have, yet small enough to pass the body
    // limit, so the answer is 400 and not 413.
    const std::string name500(500, 'n');
    const std::vector<Case> cases = {
        {"GET", t("/"), "", 200},
        {"GET", "/", "", 401},
        {"GET", "/api/songs?q=", "", 401},
        {"GET", "/?t=ffffffffffffffffffffffffffffffff", "", 403},
        {"GET", t("/api/songs") + "&q=%D0%BA%D0%B0", "", 200},
        {"GET", t("/api/queue"), "", 200},
        {"POST", t("/api/queue"), R"({"singer":")" + name500 + R"(","song":"d1"})", 400},
        {"POST", t("/api/queue"), R"({"singer":"Аня","song":"../../etc/passwd"})", 400},
        {"POST", t("/api/queue"), R"({"singer":"Аня","song":"d404"})", 400},
        {"GET", t("/../../etc/passwd"), "", 404},
        {"GET", t("/%2e%2e/%2e%2e/etc/passwd"), "", 404},
        {"GET", t("/api/songs/../../../etc/passwd"), "", 404},
        {"GET", "../etc/passwd", "", 400},
        {"GET", t("/index.html"), "", 404},
        {"PUT", t("/api/queue"), "{}", 404},
        {"POST", t("/api/queue"), R"({"singer":"Аня","song":"d1"})", 201},
    };
    TestConnection c(port);
    ASSERT_TRUE(c.connected());
    for (const auto& k : cases) {
        // One connection throughout: keep-alive, and no answer leaves the connection unusable.
        const auto a = c.request(k.method, k.target, k.body);
        EXPECT_EQ(a.status, k.status) << k.method << " " << k.target;
        // Refusals must be JSON objects with an error text, whichever check gave them.
        if (k.status >= 400) {
            EXPECT_TRUE(a.body.starts_with("{\"error\":")) << a.body;
        }
    }
}

TEST_F(ServerFixture, SixSongsOfThreeSingersComeBackInFairRotation) {
    TestConnection c(port);
    for (const char* body :
         {R"({"singer":"Аня","song":"d1"})", R"({"singer":"Аня","song":"d2"})",
          R"({"singer":"Боря","song":"d1"})", R"({"singer":"Боря","song":"f9"})",
          R"({"singer":"Вика","song":"d2"})", R"({"singer":"Вика","song":"f9"})"}) {
        ASSERT_EQ(c.request("POST", t("/api/queue"), body).status, 201);
    }
    // Each singer asked for two songs in a row, yet the answer lists everyone's first song before
    // anyone's second. Titles come from the catalogue by id, d1 giving "1 Калинка", and now is
    // null because nothing has been taken from the queue.
    const auto a = c.request("GET", t("/api/queue"));
    EXPECT_EQ(a.body,
              R"({"now":null,"queue":[{"singer":"Аня","title":"1 Калинка"},)"
              R"({"singer":"Боря","title":"1 Калинка"},{"singer":"Вика","title":"2 Катюша"},)"
              R"({"singer":"Аня","title":"2 Катюша"},{"singer":"Боря","title":"Yesterday"},)"
              R"({"singer":"Вика","title":"Yesterday"}]})");
}

TEST_F(ServerFixture, LargeBodyIsRefusedUnreadAndTheServerGoesOn) {
    TestConnection c(port);
    // The header announces 2 MB; the answer comes before the body is sent.
    ASSERT_TRUE(c.send("POST " + t("/api/queue") +
                       " HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000\r\n\r\n" +
                       std::string(1000, 'x')));
    // Only 1000 of the announced 2,000,000 bytes were sent, so the refusal has to come from the
    // Content-Length header, compared with the 16 KiB body limit.
    EXPECT_EQ(c.receive().status, 413);
    // A whole 2 MB body sent at once is refused the same way.
    TestConnection d(port);
    // The client sends everything before it reads. The server has to go on taking bytes after its
    // answer, and 2,000,000 stays below the 4 MiB it drains.
    const auto big = d.request("POST", t("/api/queue"), std::string(2'000'000, 'x'));
    EXPECT_EQ(big.status, 413);
    // A header too long for the limit.
    TestConnection e(port);
    // The target alone is over 20,000 bytes, against a header limit of 8 KiB = 8192. A new
    // connection is used each time because a 413 ends the old one.
    EXPECT_EQ(e.request("GET", t("/api/songs") + "&q=" + std::string(20'000, 'a')).status, 413);
    TestConnection f(port);
    EXPECT_EQ(f.request("GET", t("/api/queue")).status, 200);
}

TEST_F(ServerFixture, FloodIsRefusedWhileOthersAreAnswered) {
    // Requests are counted per address, so the flood gets one of its own.
    TestConnection flood(port, "127.0.0.5");
    int refused = 0;
    for (int i = 0; i < 200; ++i) {
        refused += flood.request("GET", t("/api/queue")).status == 429 ? 1 : 0;
    }
    // Only asks that more than half of the 200 are refused, which leaves the exact allowance open.
    EXPECT_GT(refused, 100);
    TestConnection other(port, "127.0.0.6");
    EXPECT_EQ(other.request("GET", t("/api/queue")).status, 200);
}

TEST_F(ServerFixture, SlowClientsBlockNobodyAndAreCutOff) {
    // Ten clients that send half a header and then nothing, one that trickles a byte at a time.
    std::vector<std::unique_ptr<TestConnection>> slow;
    for (int i = 0; i < 10; ++i) {
        slow.push_back(std::make_unique<TestConnection>(port));
        slow.back()->send("GET " + t("/api/queue") + " HTTP/1.1\r\nHo");
    }
    TestConnection trickle(port);
    // Shared with the trickling thread, which ends when this turns false or when a send fails.
    std::atomic<bool> trickling = true;
    std::thread trickler([&] {
        while (trickling && trickle.send("X")) std::this_thread::sleep_for(100ms);
    });
    // Waits up to 200 x 5 ms = 1 s for the ten silent clients and the trickler, well within the 3
    // s after which the server starts to cut them off.
    for (int i = 0; i < 200 && server->openConnections() < 11; ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(server->openConnections(), 11U);
    // Another phone is answered while every slow one still holds its connection: nobody
    // waited for them to be cut off.
    TestConnection other(port, "127.0.0.7");
    EXPECT_EQ(other.request("GET", t("/api/songs")).status, 200);
    // Eleven slow ones and the answered phone, whose connection is kept alive after its answer.
    EXPECT_EQ(server->openConnections(), 12U);
    // Within the request time every slow one is closed, the trickler too, bytes or not.
    for (auto& s : slow) EXPECT_TRUE(s->closedByServer());
    trickling = false;
    trickler.join();
    EXPECT_TRUE(trickle.closedByServer());
}

TEST_F(ServerFixture, ConnectionsOverTheLimitAreClosedAtOnce) {
    std::vector<std::unique_ptr<TestConnection>> idle;
    // 64 is the default connection limit, which the fixture leaves unchanged.
    for (int i = 0; i < 64; ++i) {
        idle.push_back(std::make_unique<TestConnection>(port));
        ASSERT_TRUE(idle.back()->connected());
    }
    // Let the server take all of them in.
    for (int i = 0; i < 100 && server->openConnections() < 64; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(server->openConnections(), 64U);
    TestConnection extra(port);
    // The system completes the connect by itself; the server then takes the socket and closes it
    // without a Session.
    EXPECT_TRUE(extra.closedByServer());
    // Once the idle ones are cut off, a new client is answered.
    idle.clear();
    for (int i = 0; i < 200 && server->openConnections() > 0; ++i)
        std::this_thread::sleep_for(10ms);
    TestConnection later(port);
    EXPECT_EQ(later.request("GET", t("/api/queue")).status, 200);
}

TEST(GuestServer, PeersTheFilterRefusesAreClosedUnread) {
    // Does without the fixture, whose server is already running, because the filter has to be set
    // before start. The handler answers 200 to anything, so only the filter can make the
    // difference.
    GuestServer server([](const HttpRequest&) { return HttpResponse{200, "text/plain", "ok"}; });
    server.setPeerFilter([](const std::string& address) { return address != "127.0.0.9"; });
    const unsigned short port = server.start("127.0.0.1", 0);
    TestConnection refused(port, "127.0.0.9");
    EXPECT_TRUE(refused.closedByServer());
    TestConnection let(port, "127.0.0.8");
    EXPECT_EQ(let.request("GET", "/").status, 200);
}

TEST_F(ServerFixture, StopClosesEveryConnectionAndListensNoMore) {
    // Left open and idle after its answer, so the close seen below comes from stop and not from
    // the end of a request.
    TestConnection open(port);
    ASSERT_EQ(open.request("GET", t("/api/queue")).status, 200);
    server->stop();
    EXPECT_TRUE(open.closedByServer());
    TestConnection after(port);
    // Nobody listens on the port any more, so the connect itself fails.
    EXPECT_FALSE(after.connected());
}

}  // namespace
}  // namespace melodrix::guests
