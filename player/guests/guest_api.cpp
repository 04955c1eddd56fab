/*
 * Answers guests' HTTP requests for searching songs and joining the singers' queue. A request
 * passes the rate limit, the address parser and the key check before it is routed to the page, the
 * search or the queue. GuestBook holds the queue and catalog under one mutex and reports changes
 * under a second one, so a slow listener does not hold up readers. Replies other than the page are
 * JSON, errors included.
 */
#include "player/guests/guest_api.h"

#include <algorithm>

#include "player/guests/guest_parse.h"
#include "player/guests/guest_text.h"

namespace melodrix::guests {

// The serialized text is renewed under the same lock, so it matches the queue. The listener is not
// called from here.
void GuestBook::setQueue(GuestQueue queue) {
    std::lock_guard lock(m_mutex);
    m_queue = std::move(queue);
    m_kept = m_queue.serialize();
}

// Returns the previous catalog. Whoever receives it drops the last reference after the lock is
// released, so freeing a large catalog does not block others.
std::shared_ptr<const SongCatalog> GuestBook::setCatalog(
    std::shared_ptr<const SongCatalog> catalog) {
    std::lock_guard lock(m_mutex);
    m_catalog.swap(catalog);
    return catalog;
}

// The returned pointer shares ownership, so a request can finish with its catalog even if
// setCatalog replaces it meanwhile.
std::shared_ptr<const SongCatalog> GuestBook::catalog() const {
    std::lock_guard lock(m_mutex);
    return m_catalog;
}

void GuestBook::onChange(std::function<void(const std::string&)> changed) {
    std::lock_guard lock(m_tellMutex);
    m_changed = std::move(changed);
}

void GuestBook::tell(const std::string& kept, unsigned version) {
    // Two threads may change the queue one after the other and tell in the other order:
    // a state older than one told already is dropped.
    std::lock_guard lock(m_tellMutex);
    // If version 6 is told first, version 5 arrives with 5 <= 6 and is dropped. The number is
    // recorded even when no listener is set.
    if (version <= m_told) return;
    m_told = version;
    if (m_changed) m_changed(kept);
}

// Runs to the longer length without an early exit, so the time taken does not show where the first
// difference is.
bool sameSecret(std::string_view a, std::string_view b) {
    const std::size_t n = std::max(a.size(), b.size());
    // Unequal lengths must count by themselves: a missing byte is read as 0, so "a" and "a"
    // followed by a zero byte would otherwise match.
    unsigned diff = a.size() == b.size() ? 0U : 1U;
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0U;
        const auto y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0U;
        diff |= x ^ y;
    }
    return diff == 0;
}

// The book is kept by reference and must outlive this object.
GuestApi::GuestApi(std::string token, GuestBook& book, std::string page, Clock clock)
    : m_token(std::move(token)), m_book(book), m_page(std::move(page)), m_clock(std::move(clock)) {}

HttpResponse GuestApi::error(int status, std::string_view message) {
    return {status, "application/json; charset=utf-8", "{\"error\":" + jsonString(message) + "}"};
}

bool GuestApi::allow(const std::string& client) {
    const auto now = m_clock();
    // Buckets that have filled up again say nothing: dropped when the table grows, so a
    // crowd of addresses cannot grow it without end.
    if (m_buckets.size() > 4096) {
        std::erase_if(m_buckets, [&](const auto& entry) {
            return now - entry.second.last > std::chrono::seconds(2);
        });
    }
    // A new client starts with a full bucket, and a known one keeps its own. The refill is worked
    // out from the time passed, so no timer is needed.
    auto [it, fresh] = m_buckets.try_emplace(client, Bucket{kBurst, now});
    Bucket& b = it->second;
    if (!fresh) {
        const double seconds = std::chrono::duration<double>(now - b.last).count();
        b.tokens = std::min(kBurst, b.tokens + seconds * kPerSecond);
        b.last = now;
    }
    // A refused request takes no token, so waiting is enough to be let in again.
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

// The limit comes first so that requests with a bad address or a wrong key use up tokens too.
HttpResponse GuestApi::handle(const HttpRequest& request) {
    if (!allow(request.client)) {
        return error(429, "Слишком много запросов: подождите немного");
    }
    const auto target = parseTarget(request.target);
    if (!target) {
        return error(400, "Неверный адрес");
    }
    const auto token = target->params.find("t");
    // An empty key is turned away here, so it can never match, even if m_token were empty.
    if (token == target->params.end() || token->second.empty()) {
        return error(401, "Нужна ссылка с ключом: отсканируйте QR-код на экране");
    }
    if (!sameSecret(token->second, m_token)) {
        return error(403, "Ключ не подходит: отсканируйте QR-код на экране заново");
    }
    const std::string& path = target->path;
    if (request.method == "GET" && path == "/") {
        return {200, "text/html; charset=utf-8", m_page};
    }
    if (request.method == "GET" && path == "/api/songs") {
        const auto q = target->params.find("q");
        return songs(q == target->params.end() ? std::string() : q->second);
    }
    if (path == "/api/queue" && request.method == "GET") {
        return queue();
    }
    if (path == "/api/queue" && request.method == "POST") {
        return addToQueue(request.body);
    }
    // A known path with another method also ends here, as 404.
    return error(404, "Не найдено");
}

HttpResponse GuestApi::songs(const std::string& query) const {
    // The size is in bytes: 200 bytes hold 100 Cyrillic letters in UTF-8.
    if (!validText(query) || query.size() > 200) {
        return error(400, "Неверный запрос поиска");
    }
    // This local pointer keeps the catalog alive while the loop uses the entries that search
    // points to.
    const auto catalog = m_book.catalog();
    std::string body = "{\"songs\":[";
    bool first = true;
    for (const SongEntry* song : catalog->search(query, kMaxSongs)) {
        if (!first) body += ',';
        first = false;
        body += "{\"id\":" + jsonString(song->id) + ",\"title\":" + jsonString(song->title) +
                ",\"kind\":" + jsonString(song->kind) + "}";
    }
    body += "]}";
    return {200, "application/json; charset=utf-8", std::move(body)};
}

HttpResponse GuestApi::queue() const {
    // The whole text is built inside the callback, so no reference into the queue leaves it.
    std::string body = m_book.read([](const GuestQueue& q) {
        auto item = [](const QueuedSong& s) {
            return "{\"singer\":" + jsonString(s.singer) + ",\"title\":" + jsonString(s.title) +
                   "}";
        };
        std::string out = "{\"now\":";
        out += q.now() ? item(*q.now()) : "null";
        out += ",\"queue\":[";
        for (std::size_t i = 0; i < q.waiting().size(); ++i) {
            if (i > 0) out += ',';
            out += item(q.waiting()[i]);
        }
        out += "]}";
        return out;
    });
    return {200, "application/json; charset=utf-8", std::move(body)};
}

HttpResponse GuestApi::addToQueue(const std::string& body) {
    const auto members = parseStringObject(body);
    // Both members are checked first, so the at() calls below cannot throw.
    if (!members || !members->contains("singer") || !members->contains("song")) {
        return error(400, "Неверный запрос: нужны имя и песня");
    }
    const std::string& rawSinger = members->at("singer");
    // A view into `members`, which lives to the end of the method. The queue entry gets its own
    // string.
    const std::string_view singer = trimSpaces(rawSinger);
    if (!validSingerName(singer)) {
        return error(400, "Имя: от 1 до 40 знаков, без служебных символов");
    }
    // `song` points into this catalog, so the pointer must be held until the title has been copied
    // into the queue.
    const auto catalog = m_book.catalog();
    const SongEntry* song = catalog->find(members->at("song"));
    if (song == nullptr) {
        return error(400, "Такой песни нет");
    }
    std::size_t position = 0;
    const AddResult result = m_book.change([&](GuestQueue& q) {
        return q.add({std::string(singer), song->id, song->title}, &position);
    });
    // The two refusals return at once, so only Added reaches the 201 reply that reports
    // `position`.
    switch (result) {
        case AddResult::Added:
            break;
        case AddResult::SingerFull:
            return error(409, "У вас уже 3 песни в очереди");
        case AddResult::QueueFull:
            return error(409, "Очередь заполнена");
    }
    return {201, "application/json; charset=utf-8",
            "{\"position\":" + std::to_string(position) + "}"};
}

}  // namespace melodrix::guests
