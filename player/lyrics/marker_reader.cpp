/*
 * Turns the marker program changes of a MIDI file into lyric events, track after track.
 * readSyllableMarkers resets the table, checks the header and passes one listener to each track
 * walk; the listener appends an event per accepted marker. Because that listener outlives the
 * single walk, letter numbers and the previous marker time run on across tracks.
 */
#include "player/lyrics/marker_reader.h"

namespace melodrix::lyrics {
namespace {

constexpr std::uint8_t kMarkerStatus = 0xCF;  // program change on channel 16

bool isMarkerProgram(std::uint8_t program) {
    return program == 1 || program == 2 || program == 3 || program == 10;
}

class MarkerListener {
public:
    MarkerListener(const LyricRowTable& rows, LyricEventTable& events)
        : m_rows(rows), m_events(events) {}

    void programChange(std::uint8_t status, std::uint8_t program, double time) {
        if (status != kMarkerStatus || !isMarkerProgram(program)) return;
        // The previous-marker time carries over from track to track, whose times restart at 0.
        const double gap = time - m_previousTime;
        m_previousTime = time;
        // Letters count from 1. Ignored program changes have returned above, so they do not shift
        // later letters to a wrong place in the rows.
        const std::int64_t letter = ++m_letter;
        m_events.appendSyllable(program, time, gap, time,
                                [&](LyricEvent& e) { m_rows.mapDiscLetter(letter, e); });
    }
    void text(const TextEvent&) {}

private:
    const LyricRowTable& m_rows;
    LyricEventTable& m_events;
    double m_previousTime = 0;
    std::int64_t m_letter = 0;
};

}  // namespace

std::size_t readSyllableMarkers(Bytes midi, const LyricRowTable& rows, LyricEventTable& events) {
    events.resetToPage();
    const auto header = checkMidiHeader(midi, Reader::kMarkerReader);
    if (!header) return events.count();
    static const TrackWalkRules rules = TrackWalkRules::forReader(Reader::kMarkerReader);
    MarkerListener listener(rows, events);
    std::size_t position = kFirstTrackOffset;
    for (unsigned track = 0; track < header->tracks; ++track) {
        // Each chunk is expected right where the walk of the previous one stopped.
        const auto chunk = trackChunkAt(midi, position);
        if (!chunk) break;
        // An End of Track may stop the walk before the declared length is used up, so the stop
        // position leads on, not the length.
        position = walkTrack(midi, *chunk, header->ticksPerSixteenth, rules, listener).position;
    }
    return events.count();
}

}  // namespace melodrix::lyrics
