#include "tools/kantiqo-disc/disc_builder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "player/disc/lyric_escape.h"
#include "player/disc/song_index.h"
#include "player/settings/record_file.h"

namespace melodrix::discbuilder {

namespace {

constexpr std::int64_t kMaxDelta = 127 * 128 + 127;  // the largest two-byte entry

int divisionOf(const Bytes& midi) {
    if (midi.size() < 14) throw std::invalid_argument("not a MIDI file");
    return midi[12] << 8 | midi[13];
}

void appendPart(Bytes& image, const Bytes& part, std::int32_t& start, std::int32_t& length) {
    // Positions and lengths are signed 32-bit numbers in the index.
    if (image.size() + part.size() + 2 > static_cast<std::size_t>(INT32_MAX))
        throw std::length_error("the disc image would exceed 2 GB");
    start = static_cast<std::int32_t>(image.size() + 1);
    length = static_cast<std::int32_t>(part.size());
    image.insert(image.end(), part.begin(), part.end());
}

}  // namespace

Bytes encodeCodeStream(const std::vector<double>& letterTimes) {
    Bytes code;
    std::int64_t previous = 0;  // running time, half sixteenths
    for (const double t : letterTimes) {
        // The reader fires at its running time minus one sixteenth (two halves).
        const std::int64_t wanted = std::max<std::int64_t>(std::llround(t * 2) + 2, previous);
        const std::int64_t delta = std::min(wanted - previous, kMaxDelta);
        previous += delta;
        if (delta <= 128) {
            code.push_back(static_cast<std::uint8_t>(delta));
        } else {
            code.push_back(static_cast<std::uint8_t>(128 + delta / 128));
            code.push_back(static_cast<std::uint8_t>(delta % 128));
        }
    }
    return code;
}

Bytes encodeLyricPart(const std::vector<std::string>& rows,
                      const settings::TranslationTable& table) {
    std::array<std::uint8_t, 256> stored{};
    for (int b = 255; b >= 1; --b)
        stored[table.discChar(static_cast<std::uint8_t>(b))] =
            static_cast<std::uint8_t>(b);  // the lowest byte that shows a character wins
    const std::uint8_t question = stored['?'];
    Bytes text;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const auto b = stored[static_cast<unsigned char>(row[i])];
            text.push_back(b != 0 ? b : question);
            // The row reader lets a space swallow the space after it: a run of n spaces is
            // stored as 2n - 1 so that it reads back whole.
            if (row[i] == ' ' && i > 0 && row[i - 1] == ' ') text.push_back(b);
        }
        // A bare CR: the row reader ends the row on it and the lyric panel adds the line feed.
        text.push_back(stored['\r'] != 0 ? stored['\r'] : 13);
    }
    return disc::escapeLyric(text);
}

Bytes addMarkerTrack(const Bytes& midi, const std::vector<double>& letterTimes) {
    const int division = divisionOf(midi);
    MidiTrack markers;
    markers.meta(0, 0x03, "Syllables");
    for (const double t : letterTimes)
        markers.programChange(static_cast<std::uint32_t>(std::llround(t * division / 4)), 15, 1);
    Bytes out = midi;
    const int tracks = (out[10] << 8 | out[11]) + 1;
    if (out[8] == 0 && out[9] == 0) out[9] = 1;  // format 0 → 1
    out[10] = static_cast<std::uint8_t>(tracks >> 8);
    out[11] = static_cast<std::uint8_t>(tracks);
    const auto chunk = markers.chunk();
    out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

BuiltDisc buildDisc(const std::vector<DiscSong>& songs, std::string_view discFolder,
                    const settings::TranslationTable& table) {
    // The index count is read from its low 16 bits: 32,767 records with the header at most.
    if (songs.size() > 32766) throw std::length_error("a disc holds at most 32,766 songs");
    BuiltDisc disc;
    disc.index.assign(disc::kSongRecordSize, 0);
    settings::writeInt32(disc.index, 0, static_cast<std::int32_t>(songs.size() + 1));
    settings::writeText(disc.index, 4, disc::kDiscFolderWidth, discFolder);
    for (const auto& song : songs) {
        auto record = song.info;
        const auto midi = song.timing == Timing::kMarkers
                              ? addMarkerTrack(song.midi, song.letterTimes)
                              : song.midi;
        appendPart(disc.image, midi, record.midiStart, record.midiLength);
        appendPart(disc.image, encodeCodeStream(song.letterTimes), record.codeStart,
                   record.codeLength);
        appendPart(disc.image, encodeLyricPart(song.rows, table), record.lyricStart,
                   record.lyricLength);
        // The player also reads the byte behind a lyric part; a 0 shows nothing in the panel.
        disc.image.push_back(0);
        const auto bytes = record.toBytes();
        disc.index.insert(disc.index.end(), bytes.begin(), bytes.end());
    }
    return disc;
}

}  // namespace melodrix::discbuilder
