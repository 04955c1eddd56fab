/*
 * Keeps a song list that is fixed once built, with the folded titles stored at the same indexes
 * and a map from id to index. Pointers handed out point into this list and live no longer than it
 * does.
 */
#include "player/guests/song_catalog.h"

#include "player/guests/guest_text.h"

namespace melodrix::guests {

SongCatalog::SongCatalog(std::vector<SongEntry> songs) : m_songs(std::move(songs)) {
    m_folded.reserve(m_songs.size());
    m_byId.reserve(m_songs.size());
    for (std::size_t i = 0; i < m_songs.size(); ++i) {
        m_folded.push_back(foldForSearch(m_songs[i].title));
        // The key is a view of the id inside m_songs, so that vector must not change after this.
        m_byId.try_emplace(m_songs[i].id, i);
    }
}

const SongEntry* SongCatalog::find(std::string_view id) const {
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : &m_songs[it->second];
}

std::vector<const SongEntry*> SongCatalog::search(std::string_view query, std::size_t limit) const {
    const std::string folded = foldForSearch(trimSpaces(query));
    std::vector<const SongEntry*> found;
    for (std::size_t i = 0; i < m_songs.size() && found.size() < limit; ++i) {
        if (folded.empty() || m_folded[i].find(folded) != std::string::npos) {
            found.push_back(&m_songs[i]);
        }
    }
    return found;
}

}  // namespace melodrix::guests
