// The guests' API, apart from any socket: one request in, one answer out. Every request
// carries the token; a client that asks too often is refused before anything else is done.
// Called on the server's thread; the queue and the catalogue are shared with the program's
// window through GuestBook.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "player/guests/guest_queue.h"
#include "player/guests/song_catalog.h"

namespace melodrix::guests {

struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string target;  // "/api/songs?q=...&t=..."
    std::string body;
    std::string client;  // the peer's address: the unit the rate limit counts
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
};

// The queue and the catalogue, shared between the server's thread and the window's. A change
// to the queue is told to `changed` with the queue's kept form, outside the lock, in order.
class GuestBook {
public:
    explicit GuestBook(QueueLimits limits = {}) : m_queue(limits) {}

    void setQueue(GuestQueue queue);
    // Returns the list it replaces, for the caller to free where it likes.
    std::shared_ptr<const SongCatalog> setCatalog(std::shared_ptr<const SongCatalog> catalog);
    std::shared_ptr<const SongCatalog> catalog() const;
    // Called on the thread that made the change.
    void onChange(std::function<void(const std::string& kept)> changed);

    template <class F>
    auto read(F&& f) const {
        std::lock_guard lock(m_mutex);
        return f(m_queue);
    }
    // `f` may change the queue; its result is returned, and a change is told.
    template <class F>
    auto change(F&& f) {
        std::unique_lock lock(m_mutex);
        auto result = f(m_queue);
        std::string kept = m_queue.serialize();
        if (kept == m_kept) return result;
        m_kept = kept;
        const unsigned version = ++m_version;
        lock.unlock();
        tell(kept, version);
        return result;
    }

private:
    void tell(const std::string& kept, unsigned version);

    mutable std::mutex m_mutex;
    GuestQueue m_queue;
    std::string m_kept = GuestQueue().serialize();
    unsigned m_version = 0;
    std::shared_ptr<const SongCatalog> m_catalog = std::make_shared<SongCatalog>();
    std::mutex m_tellMutex;
    unsigned m_told = 0;
    std::function<void(const std::string&)> m_changed;
};

// Equal strings, in time that depends on their lengths only.
bool sameSecret(std::string_view a, std::string_view b);

class GuestApi {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::size_t kMaxSongs = 50;
    // A client may send this many requests at once, and this many more each second.
    static constexpr double kBurst = 20;
    static constexpr double kPerSecond = 20;

    GuestApi(std::string token, GuestBook& book, std::string page,
             Clock clock = std::chrono::steady_clock::now);

    HttpResponse handle(const HttpRequest& request);

    static HttpResponse error(int status, std::string_view message);

private:
    bool allow(const std::string& client);
    HttpResponse songs(const std::string& query) const;
    HttpResponse queue() const;
    HttpResponse addToQueue(const std::string& body);

    std::string m_token;
    GuestBook& m_book;
    std::string m_page;
    Clock m_clock;
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point last;
    };
    std::unordered_map<std::string, Bucket> m_buckets;
};

}  // namespace melodrix::guests
