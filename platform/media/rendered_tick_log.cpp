#include "platform/media/rendered_tick_log.h"

#include <algorithm>

namespace melodrix::media {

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

std::uint32_t RenderedTickLog::tickAt(std::int64_t frame) const {
    // Binary search for the first entry beyond `frame`; the one before it is the answer.
    std::size_t low = 0;
    std::size_t high = m_count;
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (at(middle).frameEnd <= frame)
            low = middle + 1;
        else
            high = middle;
    }
    return low == 0 ? 0 : at(low - 1).tick;
}

}  // namespace melodrix::media
