/*
 * Keeps the waiting songs in play order in one vector, with the song being sung held apart from
 * it. add() picks the place by fair rotation; the host's moves then edit the order directly, and
 * nothing sorts it again. serialize() and parse() carry both parts to text and back, and parse()
 * refuses the whole text at the first bad line.
 */
#include "player/guests/guest_queue.h"

#include <algorithm>
#include <map>

#include "player/guests/guest_text.h"

namespace melodrix::guests {

namespace {

constexpr std::string_view kHeader = "melodrix-guest-queue 1";

}  // namespace

// The song being sung isn't counted, so a singer can have perSinger songs waiting besides it.
std::size_t GuestQueue::waitingOf(std::string_view singer) const {
    return static_cast<std::size_t>(std::count_if(
        m_waiting.begin(), m_waiting.end(), [&](const auto& s) { return s.singer == singer; }));
}

AddResult GuestQueue::add(QueuedSong song, std::size_t* position) {
    if (m_waiting.size() >= m_limits.total) {
        return AddResult::QueueFull;
    }
    const std::size_t round = waitingOf(song.singer) + 1;
    if (round > m_limits.perSinger) {
        return AddResult::SingerFull;
    }
    // After the last song that is its singer's `round`-th or earlier.
    std::map<std::string_view, std::size_t> seen;
    std::size_t insertAt = 0;
    // With A B A A waiting, B's second song has round 2. The third A is past that round, so the
    // last match is index 2, insertAt is 3 and the result is A B A B A, position 4. The scan runs
    // to the end because the host's moves may have mixed the rounds.
    for (std::size_t i = 0; i < m_waiting.size(); ++i) {
        if (++seen[m_waiting[i].singer] <= round) {
            insertAt = i + 1;
        }
    }
    m_waiting.insert(m_waiting.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(song));
    if (position != nullptr) {
        *position = insertAt + 1;
    }
    return AddResult::Added;
}

std::optional<QueuedSong> GuestQueue::takeNext() {
    if (m_waiting.empty()) {
        return std::nullopt;
    }
    // Replaces whatever was being sung. With nothing waiting the early return leaves m_now as it
    // was.
    m_now = m_waiting.front();
    m_waiting.erase(m_waiting.begin());
    return m_now;
}

void GuestQueue::skipNext() { remove(0); }

void GuestQueue::move(std::size_t from, std::size_t to) {
    if (from >= m_waiting.size() || to >= m_waiting.size() || from == to) {
        return;
    }
    QueuedSong song = std::move(m_waiting[from]);
    // `to` is the place the song has afterwards: moving 0 to 2 in A B C D gives B C A D. The
    // erased list is one shorter, so the last valid `to` inserts at its end.
    m_waiting.erase(m_waiting.begin() + static_cast<std::ptrdiff_t>(from));
    m_waiting.insert(m_waiting.begin() + static_cast<std::ptrdiff_t>(to), std::move(song));
}

void GuestQueue::remove(std::size_t position) {
    if (position < m_waiting.size()) {
        m_waiting.erase(m_waiting.begin() + static_cast<std::ptrdiff_t>(position));
    }
}

std::string GuestQueue::serialize() const {
    std::string out(kHeader);
    out += '\n';
    auto line = [&out](std::string_view kind, const QueuedSong& s) {
        out.append(kind).append("\t").append(s.singer).append("\t").append(s.songId);
        out.append("\t").append(s.title).append("\n");
    };
    // The song being sung has to come first, since parse() accepts "now" on the first line only.
    if (m_now) {
        line("now", *m_now);
    }
    for (const auto& s : m_waiting) {
        line("song", s);
    }
    return out;
}

std::optional<GuestQueue> GuestQueue::parse(std::string_view text, QueueLimits limits) {
    // The newline is checked too, so a header that merely begins the same way, such as one ending
    // in 10, is refused.
    if (!text.starts_with(kHeader) || text.size() == kHeader.size() ||
        text[kHeader.size()] != '\n') {
        return std::nullopt;
    }
    text.remove_prefix(kHeader.size() + 1);
    GuestQueue queue(limits);
    bool first = true;
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) {
            return std::nullopt;  // cut off mid-line
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        std::vector<std::string_view> fields;
        for (std::size_t start = 0;;) {
            const auto tab = line.find('\t', start);
            // On the last field `tab` is npos, and the huge length is cut by substr to the rest of
            // the line.
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        if (fields.size() != 4 || !validSingerName(fields[1]) || fields[2].empty() ||
            !validText(fields[2]) || !validText(fields[3])) {
            return std::nullopt;
        }
        QueuedSong song{std::string(fields[1]), std::string(fields[2]), std::string(fields[3])};
        if (fields[0] == "now" && first) {
            queue.m_now = std::move(song);
        } else if (fields[0] == "song") {
            // Only the total is enforced here, not perSinger, and songs keep the order of the text
            // without going through add().
            if (queue.m_waiting.size() >= limits.total) return std::nullopt;
            queue.m_waiting.push_back(std::move(song));
        } else {
            return std::nullopt;
        }
        first = false;
    }
    return queue;
}

}  // namespace melodrix::guests
