// Feeds arbitrary bytes to what the guests' server reads itself: the first line is a request
// target, the rest a body. The target and the body go through their parsers and through the
// whole API as GET and POST (with and without the right token); the rest as a kept queue. Every
// answer is JSON that holds no markup; a queue read back writes the same text again.
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "player/guests/guest_api.h"
#include "player/guests/guest_parse.h"
#include "player/guests/guest_queue.h"
#include "player/guests/guest_text.h"

namespace {

constexpr char kToken[] = "00112233445566778899aabbccddeeff";

void checkJson(const melodrix::guests::HttpResponse& r) {
    using melodrix::fuzz::check;
    check(r.status >= 200 && r.status < 600);
    if (r.contentType.starts_with("application/json")) {
        check(!r.body.empty() && r.body.front() == '{' && r.body.back() == '}');
        for (const char c : r.body) {
            check(c != '<' && c != '>' && static_cast<unsigned char>(c) >= 0x20);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace melodrix;
    using namespace melodrix::guests;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    const std::string target(input.substr(0, newline));
    const std::string body(newline == std::string_view::npos ? std::string_view()
                                                             : input.substr(newline + 1));

    if (const auto t = parseTarget(target)) fuzz::check(t->path.starts_with('/'));
    if (const auto o = parseStringObject(body)) fuzz::check(o->size() <= 16);
    const std::string quoted = jsonString(input);
    fuzz::check(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"');

    static GuestBook book;
    static bool ready = false;
    if (!ready) {
        book.setCatalog(std::make_shared<SongCatalog>(
            std::vector<SongEntry>{{"d1", "1 Калинка", "disc"}, {"f2", "<b>x</b>", "file"}}));
        ready = true;
    }
    // A clock that moves a second a call: the rate limit never hides the paths behind it.
    static auto now = std::chrono::steady_clock::time_point{};
    static GuestApi api(kToken, book, "<html></html>",
                        [] { return now += std::chrono::seconds(1); });
    for (const std::string& t : {target, "/api/queue?t=" + std::string(kToken) + "&" + target,
                                 "/api/songs?t=" + std::string(kToken) + "&q=" + target}) {
        checkJson(api.handle({"GET", t, body, "fuzz"}));
        checkJson(api.handle({"POST", t, body, "fuzz"}));
    }
    // Keeps the shared queue from filling for good.
    book.change([](GuestQueue& q) {
        while (!q.waiting().empty()) q.skipNext();
        return 0;
    });

    if (const auto queue = GuestQueue::parse(input)) {
        const std::string kept = queue->serialize();
        const auto again = GuestQueue::parse(kept);
        fuzz::check(again.has_value() && again->serialize() == kept);
    }
    return 0;
}
