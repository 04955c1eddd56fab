#include "player/lyrics/lyric_preview.h"

#include <algorithm>

namespace melodrix::lyrics {
namespace {

class PreviewListener {
public:
    PreviewListener(Bytes file, const settings::TranslationTable& table, std::string& text)
        : m_file(file), m_table(table), m_text(text) {}

    void programChange(std::uint8_t, std::uint8_t, double) {}

    void text(const TextEvent& ev) {
        // Row breaks count only once some text was shown; that is decided per Text event.
        const bool nothingShown = m_text.empty();
        const std::size_t available = ev.start < m_file.size() ? m_file.size() - ev.start : 0;
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(ev.length, available));
        std::string piece;
        int previous = -1;
        for (std::size_t p = ev.start; p < ev.start + count; ++p) {
            const std::uint8_t ch = m_table.karaokeChar(m_file[p]);
            if (ch == 0) continue;
            if (ch == '@') break;
            if (ch == '/' || ch == '\\') {
                if (!nothingShown) piece += "\r\n";
            } else if (!(ch == ' ' && previous == ' ')) {
                piece.push_back(static_cast<char>(ch));
            }
            previous = ch;
        }
        m_text += piece;
    }

private:
    Bytes m_file;
    const settings::TranslationTable& m_table;
    std::string& m_text;
};

}  // namespace

LyricPreview previewKaraokeLyrics(Bytes file, const settings::TranslationTable& table) {
    LyricPreview preview;
    const auto header = checkMidiHeader(file, Reader::kPreview);
    if (!header) return preview;
    const auto chunk = thirdTrackChunk(file);
    if (!chunk) return preview;
    static const TrackWalkRules rules = TrackWalkRules::forReader(Reader::kPreview);
    PreviewListener listener(file, table, preview.text);
    preview.length = walkTrack(file, *chunk, header->ticksPerSixteenth, rules, listener).time;
    return preview;
}

}  // namespace melodrix::lyrics
