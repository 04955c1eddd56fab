// Which song tick each stretch of rendered sound reached, for the last few seconds, so that the
// tick of the sound being heard can be looked up once the output says how far the listener is.
// Plain C++; the caller guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace melodrix::media {

class RenderedTickLog {
public:
    // `capacity` entries are kept; older ones are dropped.
    explicit RenderedTickLog(std::size_t capacity);

    void clear();
    // The sound up to frame `frameEnd` (exclusive, counted over the output's life) has reached
    // `tick`. Frames must not decrease from one call to the next.
    void record(std::int64_t frameEnd, std::uint32_t tick);
    // The tick of the last entry whose frame end is at most `frame`: the song's tick once the
    // listener has heard `frame` frames. 0 when no entry is that old (nothing of the song heard,
    // or the log no longer reaches back so far).
    std::uint32_t tickAt(std::int64_t frame) const;
    // As tickAt, but part of the way into the next entry in proportion to the frames heard of
    // it: for values that run on evenly inside a step (milliseconds of recorded sound), so that
    // the step's length adds no lag.
    std::uint32_t valueBetween(std::int64_t frame) const;

private:
    // The number of entries whose frame end is at most `frame`.
    std::size_t passed(std::int64_t frame) const;

    struct Entry {
        std::int64_t frameEnd = 0;
        std::uint32_t tick = 0;
    };
    const Entry& at(std::size_t index) const {
        return m_entries[(m_first + index) % m_entries.size()];
    }

    std::vector<Entry> m_entries;
    std::size_t m_first = 0;
    std::size_t m_count = 0;
};

}  // namespace melodrix::media
