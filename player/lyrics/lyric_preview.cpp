#include "player/lyrics/lyric_preview.h"

#include <vector>

#include "player/settings/utf8.h"

namespace melodrix::lyrics {
namespace {

// One Text event's contribution. Row breaks count only once some text was shown; that is
// decided per Text event.
std::string previewPiece(const std::vector<KaraokeCharacter>& characters, bool nothingShown) {
    std::string piece;
    char32_t previous = 0xFFFFFFFF;  // none at the start of each Text event
    for (const KaraokeCharacter& c : characters) {
        const char32_t ch = c.code;
        if (ch == 0) continue;
        if (ch == '@') break;
        if (ch == '/' || ch == '\\') {
            if (!nothingShown) piece += "\r\n";
        } else if (!(ch == ' ' && previous == ' ')) {
            settings::appendUtf8(piece, ch);
        }
        previous = ch;
    }
    return piece;
}

}  // namespace

LyricPreview previewKaraokeLyrics(Bytes file, const settings::TranslationTable& table) {
    LyricPreview preview;
    const TrackText track = thirdTrackText(file, Reader::kPreview, kMaxPreviewTextBytes);
    preview.length = track.length;
    preview.encoding = karaokeEncoding(file);
    const auto characters = decodeTextEvents(file, track.events, preview.encoding, table);
    for (const auto& eventCharacters : characters) {
        preview.text += previewPiece(eventCharacters, preview.text.empty());
    }
    return preview;
}

}  // namespace melodrix::lyrics
