// The karaoke-file preview: the words of the Text events of a file's third track joined into one
// text with CR LF at the row breaks, for the lyric text box. Builds no table.
#pragma once

#include <cstdint>
#include <string>

#include "player/lyrics/karaoke_text.h"
#include "player/lyrics/midi_track_walk.h"
#include "player/settings/translation_table.h"

namespace melodrix::lyrics {

// The preview reads the words of at most this many bytes of Text events (a dozen long songs'
// worth): its text goes into an edit box, which takes longer the longer the text.
inline constexpr std::uint64_t kMaxPreviewTextBytes = 64 * 1024;

struct LyricPreview {
    std::string text;   // UTF-8, rows joined by CR LF; empty when nothing is found
    double length = 0;  // sum of the delta times walked, sixteenth notes
    KaraokeEncoding encoding = KaraokeEncoding::kCp1251;  // the file's, as the extractor decides
};

// Reads a whole karaoke file (format 1 with more than two tracks). The words are read in the
// file's encoding, decided as for the extractor even where this walk meets other Text events;
// cp1251 bytes go through the karaoke column of `table`. Never fails: broken input gives the
// text collected before the break. The walk ends after kMaxPreviewTextBytes of Text events.
LyricPreview previewKaraokeLyrics(Bytes file, const settings::TranslationTable& table);

}  // namespace melodrix::lyrics
