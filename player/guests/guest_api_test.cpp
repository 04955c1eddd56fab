/*
 * Drives GuestApi::handle directly, without a socket, and checks the answers a client would see.
 * The fixture's requests run against one GuestBook and a clock that stands still until a test
 * moves it, so the rate limit gives the same result on each run. Each test gets a fresh fixture,
 * but within a test the queue and the client's allowance carry over from one request to the next.
 * The plain tests further down call the text, parsing and settings helpers without the fixture.
 */
#include "player/guests/guest_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/guests/guest_parse.h"
#include "player/guests/guest_settings.h"
#include "player/guests/guest_text.h"

namespace melodrix::guests {
namespace {

// Letters and digits only, so it can go into a query without percent-escapes.
constexpr char kToken[] = "0123456789abcdef0123456789abcdef";

// Member order matters: `now` and `book` come before `api`, because the clock lambda of `api`
// reads the one and `api` keeps a reference to the other.
struct ApiFixture : ::testing::Test {
    ApiFixture() {
        book.setCatalog(std::make_shared<SongCatalog>(std::vector<SongEntry>{
            {"d12", "12 Ой, мороз, мороз", "disc"},
            {"d13", "13 Ёлочка", "disc"},
            {"f1a2b", "Yesterday", "file"},
            {"f3c4d", "<b>bold</b> & \"quoted\"", "file"},
        }));
    }
    // Requests with the default client share one allowance, so a test that leaves `now` alone has
    // kBurst of them to spend.
    HttpResponse get(const std::string& target, const std::string& client = "10.0.0.2") {
        return api.handle({"GET", target, "", client});
    }
    HttpResponse post(const std::string& body, const std::string& client = "10.0.0.2") {
        return api.handle({"POST", std::string("/api/queue?t=") + kToken, body, client});
    }
    std::chrono::steady_clock::time_point now{};
    GuestBook book;
    GuestApi api{kToken, book, "<html>page</html>", [this] { return now; }};
};

TEST_F(ApiFixture, RequestsTable) {
    const std::string t = std::string("t=") + kToken;
    struct Case {
        std::string method, target, body;
        int status;
        std::string bodyHolds;
    };
    // The rows share one queue and run in order. The first accepted post lands at position 1 and
    // the refused ones after it leave the queue as it was, so the later accepted post gets 2 and
    // the last row lists both singers. An accepted post added among them would shift these
    // numbers.
    const std::vector<Case> cases = {
        {"GET", "/?" + t, "", 200, "<html>page</html>"},
        {"GET", "/", "", 401, "error"},
        {"GET", "/api/songs?q=x", "", 401, "error"},
        {"GET", "/?t=", "", 401, "error"},
        {"GET", "/?t=0123456789abcdef0123456789abcdee", "", 403, "error"},
        {"GET", "/?t=0123456789abcdef", "", 403, "error"},
        {"GET", "/api/songs?" + t + "&q=%D0%BC%D0%BE%D1%80%D0%BE%D0%B7", "", 200, R"("id":"d12")"},
        {"GET", "/api/songs?" + t + "&q=%D0%B5%D0%BB%D0%BE%D1%87", "", 200, "d13"},  // ё as е
        {"GET", "/api/songs?" + t + "&q=YESTER", "", 200, "f1a2b"},
        {"GET", "/api/songs?" + t + "&q=bold", "", 200, R"(\u003cb\u003ebold\u003c/b\u003e)"},
        {"GET", "/api/songs?" + t + "&q=%ZZ", "", 400, "error"},
        {"GET", "/api/songs?" + t + "&q=%01", "", 400, "error"},
        {"GET", "/api/queue?" + t, "", 200, R"({"now":null,"queue":[]})"},
        {"GET", "/../etc/passwd?" + t, "", 404, "error"},
        {"GET", "/api/../api/songs?" + t, "", 404, "error"},
        {"GET", "/data/NewList.lst?" + t, "", 404, "error"},
        {"GET", "/%2e%2e/%2e%2e/etc/passwd?" + t, "", 404, "error"},
        {"DELETE", "/api/queue?" + t, "", 404, "error"},
        {"GET", "http://evil/?" + t, "", 400, "error"},
        {"POST", "/api/queue?" + t, R"({"singer":"Аня","song":"d12"})", 201, R"({"position":1})"},
        {"POST", "/api/queue?" + t, R"({"singer":"Боря","song":"nope"})", 400, "error"},
        {"POST", "/api/queue?" + t, R"({"singer":"Боря","song":"/etc/passwd"})", 400, "error"},
        {"POST", "/api/queue?" + t, R"({"singer":")" + std::string(500, 'x') + R"(","song":"d12"})",
         400, "error"},
        {"POST", "/api/queue?" + t, R"({"singer":"a\u0007b","song":"d12"})", 400, "error"},
        {"POST", "/api/queue?" + t, R"({"singer":"   ","song":"d12"})", 400, "error"},
        {"POST", "/api/queue?" + t, R"({"singer":"Аня"})", 400, "error"},
        {"POST", "/api/queue?" + t, R"({"singer":1,"song":"d12"})", 400, "error"},
        {"POST", "/api/queue?" + t, "not json", 400, "error"},
        {"POST", "/api/queue?" + t, R"({"singer":"<img src=x onerror=alert(1)>","song":"d13"})",
         201, R"({"position":2})"},
        {"GET", "/api/queue?" + t, "", 200,
         R"("queue":[{"singer":"Аня","title":"12 Ой, мороз, мороз"},)"
         R"({"singer":"\u003cimg src=x onerror=alert(1)\u003e","title":"13 Ёлочка"}]})"},
    };
    for (const auto& c : cases) {
        // Thirty rows come from one client, more than the burst of 20, so with a still clock the
        // last ones would get 429.
        now += std::chrono::seconds(1);  // no case is a flood
        const auto r = api.handle({c.method, c.target, c.body, "10.0.0.2"});
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.target << " " << c.body;
        EXPECT_NE(r.body.find(c.bodyHolds), std::string::npos)
            << c.method << " " << c.target << ": " << r.body;
        if (c.status >= 400) {
            EXPECT_TRUE(r.body.starts_with("{\"error\":")) << r.body;
        }
    }
}

TEST_F(ApiFixture, NameOfFortyCharactersIsTakenFortyOneRefused) {
    std::string forty;
    // This letter takes two bytes in UTF-8: the accepted name is 80 bytes long and the refused one
    // 82, so the limit counts characters, not bytes.
    for (int i = 0; i < 40; ++i) forty += "я";
    EXPECT_EQ(post(R"({"singer":")" + forty + R"(","song":"d12"})").status, 201);
    EXPECT_EQ(post(R"({"singer":")" + forty + "я" + R"(","song":"d12"})").status, 400);
}

TEST_F(ApiFixture, FloodIsRefusedPerClientAndPassesWithTime) {
    const std::string target = std::string("/api/queue?t=") + kToken;
    int refused = 0;
    for (int i = 0; i < 100; ++i) {
        refused += get(target, "10.0.0.9").status == 429 ? 1 : 0;
    }
    // No time passes in the loop, so nothing is refilled: 20 requests pass and 80 are refused.
    EXPECT_EQ(refused, 100 - static_cast<int>(GuestApi::kBurst));
    // Another phone is answered meanwhile, and the flooder again a second later.
    EXPECT_EQ(get(target, "10.0.0.10").status, 200);
    now += std::chrono::seconds(1);
    EXPECT_EQ(get(target, "10.0.0.9").status, 200);
    // A flood without the token is refused the same way: no guessing at speed.
    for (int i = 0; i < 100; ++i) get("/?t=wrong", "10.0.0.11");
    // The token is right this time; the 429 comes from the hundred wrong guesses, which used up
    // this client's allowance.
    EXPECT_EQ(get(target, "10.0.0.11").status, 429);
}

TEST_F(ApiFixture, SongListHoldsAtMostFifty) {
    std::vector<SongEntry> many;
    for (int i = 0; i < 120; ++i)
        many.push_back({"d" + std::to_string(i), "Song " + std::to_string(i), "disc"});
    book.setCatalog(std::make_shared<SongCatalog>(std::move(many)));
    // Without `q` the whole catalogue matches, so only the cap keeps the answer from listing all
    // 120.
    const auto r = get(std::string("/api/songs?t=") + kToken);
    std::size_t count = 0;
    for (auto p = r.body.find("\"id\""); p != std::string::npos; p = r.body.find("\"id\"", p + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 50U);
}

TEST_F(ApiFixture, QueueChangesAreTold) {
    std::vector<std::string> told;
    // The callback runs inside post(), on this thread, so `told` can be checked as soon as post()
    // returns.
    book.onChange([&](const std::string& kept) { told.push_back(kept); });
    EXPECT_EQ(post(R"({"singer":"Аня","song":"d12"})").status, 201);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_NE(told[0].find("Аня\td12\t12 Ой, мороз, мороз"), std::string::npos);
    // Two more fit; the fourth is refused, changes nothing and tells nothing.
    post(R"({"singer":"Аня","song":"d12"})");
    post(R"({"singer":"Аня","song":"d12"})");
    post(R"({"singer":"Аня","song":"d12"})");
    // The default perSinger is 3. A refused add leaves the serialized text equal to the last one,
    // and GuestBook::change then returns before telling.
    EXPECT_EQ(told.size(), 3U);
}

TEST(GuestText, SecretsNamesAndJson) {
    EXPECT_TRUE(sameSecret("abc", "abc"));
    EXPECT_FALSE(sameSecret("abc", "abd"));
    EXPECT_FALSE(sameSecret("abc", "abcd"));
    EXPECT_FALSE(sameSecret("", "a"));
    EXPECT_TRUE(validSingerName("Аня"));
    EXPECT_FALSE(validSingerName("A\u0085B"));      // C1 control
    EXPECT_FALSE(validSingerName("A\u2028B"));      // line separator
    EXPECT_FALSE(validSingerName("\xc0\xaf"));      // overlong "/"
    EXPECT_FALSE(validSingerName("\xed\xa0\x80"));  // surrogate
    // Escaping the angle brackets keeps a title from closing a script element if the JSON is ever
    // placed in one.
    EXPECT_EQ(jsonString("a\"b\\c\n</script>"), R"("a\"b\\c\u000a\u003c/script\u003e")");
    EXPECT_EQ(jsonString("\xff"), R"("\ufffd")");
    EXPECT_EQ(foldForSearch("ЁЛКА Yes"), "елка yes");
}

TEST(GuestParse, TargetsAndBodies) {
    // One target covers the plus sign, an escape, a repeated name whose first value wins, an empty
    // pair and a name without "=".
    const auto t = parseTarget("/api/songs?q=a+b%20c&t=x&q=second&&flag");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->path, "/api/songs");
    EXPECT_EQ(t->params.at("q"), "a b c");
    EXPECT_EQ(t->params.at("flag"), "");
    EXPECT_FALSE(parseTarget("/x?q=%4"));
    EXPECT_FALSE(parseTarget("*"));

    const auto o = parseStringObject(R"( {"singer" : "\u0410\ud83c\udfa4", "song":"d1"} )");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->at("singer"), "А\xf0\x9f\x8e\xa4");
    // In order: nothing at all, an object left open, an array, a trailing comma, nesting, half a
    // surrogate pair, text after the object, a raw control character and an unknown escape.
    for (const char* bad :
         {"", "{", "[]", R"({"a":"b",})", R"({"a":{"b":"c"}})", R"({"a":"\ud800"})",
          R"({"a":"b"} x)", "{\"a\":\"\x01\"}", R"({"a":"\x"})"}) {
        EXPECT_FALSE(parseStringObject(bad)) << bad;
    }
}

TEST(GuestSettings, ReadsWhatItKnowsAndKeepsDefaultsForTheRest) {
    const auto s = parseGuestSettings("port=9000\r\nperSinger=5\ntotal=oops\nother=1\n");
    EXPECT_EQ(s.port, 9000);
    EXPECT_EQ(s.limits.perSinger, 5U);
    EXPECT_EQ(s.limits.total, 200U);
    // 70000 is above 65535, the highest port. A refused value falls back to its default, not to
    // the nearest allowed one.
    const auto bad = parseGuestSettings("port=70000\nperSinger=0\ntotal=5000");
    EXPECT_EQ(bad.port, 8580);
    EXPECT_EQ(bad.limits.perSinger, 3U);
    EXPECT_EQ(bad.limits.total, 200U);
}

}  // namespace
}  // namespace melodrix::guests
