// The guests' song queue: fair rotation between singers, the host's moves, and the text form
// it is kept in. Plain C++; not thread-safe (the owner holds the lock).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace melodrix::guests {

struct QueuedSong {
    std::string singer;
    std::string songId;  // the catalogue's opaque id
    std::string title;   // as shown when it was queued
    bool operator==(const QueuedSong&) const = default;
};

struct QueueLimits {
    std::size_t perSinger = 3;
    std::size_t total = 200;
};

enum class AddResult { Added, SingerFull, QueueFull };

class GuestQueue {
public:
    explicit GuestQueue(QueueLimits limits = {}) : m_limits(limits) {}

    // Queues `song` under the fair rotation: a singer's k-th waiting song goes after every
    // waiting song that is some singer's k-th or earlier, so each singer's next song waits
    // until every other waiting singer has had one, and newcomers take turns in the order they
    // first asked. `position` (1-based) is where it landed.
    AddResult add(QueuedSong song, std::size_t* position = nullptr);

    // The next song becomes the one sung now; nothing when none waits.
    std::optional<QueuedSong> takeNext();
    // The song sung now has ended (or the host stopped it).
    void finishNow() { m_now.reset(); }
    // The host's hand: skip drops the next waiting song; move and remove take 0-based
    // positions in play order and do nothing outside the queue.
    void skipNext();
    void move(std::size_t from, std::size_t to);
    void remove(std::size_t position);

    const std::optional<QueuedSong>& now() const { return m_now; }
    const std::vector<QueuedSong>& waiting() const { return m_waiting; }
    std::size_t waitingOf(std::string_view singer) const;

    // The kept form: a header line, then one line per song ("now" first when one is sung),
    // fields separated by tabs. Names hold no control characters, so no escaping is needed.
    std::string serialize() const;
    // Nothing when `text` is not a whole queue of that form (the caller logs and starts empty).
    static std::optional<GuestQueue> parse(std::string_view text, QueueLimits limits = {});

private:
    QueueLimits m_limits;
    std::optional<QueuedSong> m_now;
    std::vector<QueuedSong> m_waiting;
};

}  // namespace melodrix::guests
