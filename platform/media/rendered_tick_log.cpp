/*
 * Keeps a ring of frame ends and ticks and answers which tick a frame count has reached. Both
 * lookups go through passed(), a binary search over logical indexes that relies on record()
 * getting frame ends that don't decrease.
 */
#include "platform/media/rendered_tick_log.h"

#include <algorithm>

namespace melodrix::media {

// At least one slot, since every index is taken modulo the size.
RenderedTickLog::RenderedTickLog(std::size_t capacity)
    : m_entries(std::max<std::size_t>(capacity, 1)) {}

void RenderedTickLog::clear() {
    m_first = 0;
    m_count = 0;
}

void RenderedTickLog::record(std::int64_t frameEnd, std::uint32_t tick) {
    if (m_count == m_entries.size()) {
        m_first = (m_first + 1) % m_entries.size();
        --m_count;
    }
    m_entries[(m_first + m_count) % m_entries.size()] = {frameEnd, tick};
    ++m_count;
}

std::size_t RenderedTickLog::passed(std::int64_t frame) const {
    // Binary search for the first entry beyond `frame`.
    std::size_t low = 0;
    std::size_t high = m_count;
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (at(middle).frameEnd <= frame)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::uint32_t RenderedTickLog::tickAt(std::int64_t frame) const {
    const std::size_t done = passed(frame);
    return done == 0 ? 0 : at(done - 1).tick;
}

std::uint32_t RenderedTickLog::valueBetween(std::int64_t frame) const {
    const std::size_t done = passed(frame);
    if (done == 0 || done == m_count) return done == 0 ? 0 : at(done - 1).tick;
    const Entry& from = at(done - 1);
    const Entry& to = at(done);
    if (to.tick <= from.tick) return from.tick;
    // The search gives from.frameEnd <= frame < to.frameEnd, so the divisor is positive. With 1256
    // at 5 and 1512 at 10, frame 1384 is half way: 5 + 2.5, cut to 7.
    const double part = static_cast<double>(frame - from.frameEnd) /
                        static_cast<double>(to.frameEnd - from.frameEnd);
    return from.tick + static_cast<std::uint32_t>(part * (to.tick - from.tick));
}

}  // namespace melodrix::media
