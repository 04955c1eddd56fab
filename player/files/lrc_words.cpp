#include "player/files/lrc_words.h"

#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"
#include "player/songs/song_pairing.h"

namespace melodrix::files {

namespace fs = std::filesystem;

namespace {

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// One folder's names by lower-case base name, kept while the folder's modification time (which
// moves when a name is added, removed or renamed) stays.
class FolderIndex {
public:
    // The names in `folder` that share `name`'s base name, in any letter case.
    std::vector<std::string> namesLike(const fs::path& folder, std::string_view name) {
        const std::lock_guard lock(m_mutex);
        std::error_code ec;
        const auto time = fs::last_write_time(folder, ec);
        if (ec) return {};
        if (folder != m_folder || time != m_time) {
            m_byBase.clear();
            for (const auto& entry : fs::directory_iterator(folder, ec)) {
                std::string file = entry.path().filename().string();
                m_byBase[lowered(songs::songBaseName(file))].push_back(std::move(file));
            }
            if (ec) {
                m_byBase.clear();
                m_folder.clear();
                return {};
            }
            m_folder = folder;
            m_time = time;
        }
        const auto found = m_byBase.find(lowered(songs::songBaseName(name)));
        return found == m_byBase.end() ? std::vector<std::string>{} : found->second;
    }

private:
    std::mutex m_mutex;
    fs::path m_folder;
    fs::file_time_type m_time;
    std::unordered_map<std::string, std::vector<std::string>> m_byBase;
};

}  // namespace

std::string lrcWordsText(const songs::LrcSong& song) {
    std::string text;
    // Blanks between verses make one empty row; before the first line or after the last, none.
    bool blank = false;
    for (const auto& line : song.lines) {
        if (line.parts.empty()) {
            blank = true;
            continue;
        }
        if (!text.empty()) text += blank ? "\r\n\r\n" : "\r\n";
        blank = false;
        for (const auto& part : line.parts) text += part.text;
    }
    return text;
}

std::optional<std::string> lrcSongWords(const fs::path& audioFile) {
    const std::string name = audioFile.filename().string();
    if (!songs::isAudioName(name)) return std::nullopt;
    static FolderIndex index;
    const fs::path folder =
        audioFile.parent_path().empty() ? fs::path(".") : audioFile.parent_path();
    const auto companions = index.namesLike(folder, name);
    const auto pairing = songs::pairBeside(name, companions);
    if (!pairing || pairing->kind != songs::SongKind::kLrc) return std::nullopt;
    try {
        return lrcWordsText(
            songs::readLrc(settings::readFileStart(folder / pairing->lyrics, kMaxLrcPreviewBytes)));
    } catch (const FileError&) {
        return std::nullopt;
    }
}

}  // namespace melodrix::files
