// The songs guests may ask for, as the program lists them: opaque ids, titles, the kind of
// song. Built by the program (which knows the disc and the folders); the server only searches
// it, so no request ever reaches the disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace melodrix::guests {

struct SongEntry {
    std::string id;     // opaque: never a path
    std::string title;  // UTF-8, as shown
    std::string kind;   // "disc" or "file"
};

class SongCatalog {
public:
    SongCatalog() = default;
    // A repeated id keeps its first song.
    explicit SongCatalog(std::vector<SongEntry> songs);

    const SongEntry* find(std::string_view id) const;
    // Songs whose title holds `query` (letter case and "ё" ignored), in catalogue order, at
    // most `limit`; an empty query lists the first ones.
    std::vector<const SongEntry*> search(std::string_view query, std::size_t limit = 50) const;
    std::size_t size() const { return m_songs.size(); }

private:
    std::vector<SongEntry> m_songs;
    std::vector<std::string> m_folded;
    std::unordered_map<std::string_view, std::size_t> m_byId;
};

}  // namespace melodrix::guests
