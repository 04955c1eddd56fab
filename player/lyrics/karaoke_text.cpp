/*
 * Finds the Text events of the third track, decides one encoding for their bytes and turns them
 * into characters with file offsets. The walk hands its events to a collector that also limits how
 * many bytes are gathered. Detection and UTF-8 decoding both work on the events' bytes joined in
 * order, since a character may be split between events. Event lengths come from the file, so bytes
 * are taken through one helper that clips them to the file's end.
 */
#include "player/lyrics/karaoke_text.h"

#include <algorithm>
#include <array>
#include <string>

#include "player/settings/cp1251.h"
#include "player/settings/cp1252.h"
#include "player/settings/utf8.h"

namespace melodrix::lyrics {
namespace {

// The bytes of a Text event that lie within the file.
Bytes eventBytes(Bytes file, const TextEvent& ev) {
    // Must come before the subtraction below, which would wrap around for a start beyond the file.
    // In a file of 10 bytes, an event at 8 with length 5 gives 2 bytes.
    if (ev.start >= file.size()) return {};
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(ev.length, file.size() - ev.start));
    return file.subspan(ev.start, count);
}

// Receiver for walkTrack: it keeps Text events and ignores program changes.
struct EventCollector {
    Bytes file;
    std::vector<TextEvent>& events;
    std::uint64_t maxBytes;
    std::uint64_t bytes = 0;
    void programChange(std::uint8_t, std::uint8_t, double) {}
    void text(const TextEvent& ev) {
        events.push_back(ev);
        // Counts the bytes present in the file, not the declared length, so one event with a huge
        // false length does not use up the limit.
        bytes += eventBytes(file, ev).size();
    }
    // Exactly maxBytes is not yet full; it takes one byte more.
    bool full() const { return bytes > maxBytes; }
};

// The joined bytes of the events with, for every byte, its offset in the file.
struct JoinedText {
    std::string bytes;
    std::vector<std::size_t> offsets;
    std::vector<std::size_t> eventStarts;  // index in `bytes` where each event begins

    JoinedText(Bytes file, std::span<const TextEvent> events) {
        for (const TextEvent& ev : events) {
            eventStarts.push_back(bytes.size());
            const Bytes part = eventBytes(file, ev);
            for (std::size_t k = 0; k < part.size(); ++k) {
                bytes.push_back(static_cast<char>(part[k]));
                offsets.push_back(ev.start + k);
            }
        }
        // One closing entry, so event i ends at eventStarts[i + 1] for the last event too. Events
        // "ab", "" and "c" give 0, 2, 2, 3.
        eventStarts.push_back(bytes.size());
    }
};

}  // namespace

std::string_view encodingName(KaraokeEncoding encoding) {
    switch (encoding) {
        case KaraokeEncoding::kUtf8:
            return "utf-8";
        case KaraokeEncoding::kCp1252:
            return "cp1252";
        case KaraokeEncoding::kCp1251:
            // Leaves the switch for the final return, which also serves a value outside the
            // enumerators.
            break;
    }
    return "cp1251";
}

TrackText thirdTrackText(Bytes file, Reader reader, std::uint64_t maxTextBytes) {
    TrackText text;
    const auto header = checkMidiHeader(file, reader);
    if (!header) return text;
    const auto chunk = thirdTrackChunk(file);
    if (!chunk) return text;
    // Indexed by the numeric value of Reader, so the order here must match the order of its
    // enumerators. Built once, on the first call that gets this far.
    static const std::array<TrackWalkRules, 3> kRules = {
        TrackWalkRules::forReader(Reader::kMarkerReader),
        TrackWalkRules::forReader(Reader::kLyricExtractor),
        TrackWalkRules::forReader(Reader::kPreview)};
    const TrackWalkRules& rules = kRules[static_cast<std::size_t>(reader)];
    EventCollector collector{file, text.events, maxTextBytes};
    text.length = walkTrack(file, *chunk, header->ticksPerSixteenth, rules, collector).time;
    return text;
}

KaraokeEncoding detectKaraokeEncoding(Bytes file, std::span<const TextEvent> events) {
    std::string joined;  // UTF-8 may run on from one event into the next
    for (const TextEvent& ev : events) {
        const Bytes part = eventBytes(file, ev);
        joined.append(part.begin(), part.end());
    }
    return detectTextEncoding(joined);
}

// Empty or pure ASCII text ends as cp1251. "caf" followed by E9 is no valid UTF-8 and has a run of
// one, so it is cp1252; CF F0 E8 is a run of three, so cp1251.
KaraokeEncoding detectTextEncoding(std::string_view bytes) {
    bool high = false;     // some byte is 0x80 or above
    bool letters = false;  // some byte is 0xC0 or above
    bool longRun = false;  // three bytes of 0xC0 or above in a row
    int run = 0;
    for (const char c : bytes) {
        // char may be signed, and then bytes from 0x80 up would compare as negative.
        const auto b = static_cast<std::uint8_t>(c);
        high = high || b >= 0x80;
        run = b >= 0xC0 ? run + 1 : 0;
        letters = letters || run > 0;
        longRun = longRun || run >= 3;
    }
    // Plain ASCII is valid UTF-8 as well, so a high byte is required; otherwise such files would
    // bypass the translation table. The test comes before the run rule because Cyrillic in UTF-8
    // alternates lead bytes with bytes below 0xC0 and would pass for cp1252.
    if (high && settings::isValidUtf8(bytes)) {
        return KaraokeEncoding::kUtf8;
    }
    if (letters && !longRun) return KaraokeEncoding::kCp1252;
    return KaraokeEncoding::kCp1251;
}

// Uses the same walk and byte limit as extractKaraokeLyrics, so both arrive at the same encoding
// for a file.
KaraokeEncoding karaokeEncoding(Bytes file) {
    return detectKaraokeEncoding(file, thirdTrackText(file, Reader::kLyricExtractor).events);
}

std::vector<std::vector<KaraokeCharacter>> decodeTextEvents(Bytes file,
                                                            std::span<const TextEvent> events,
                                                            KaraokeEncoding encoding,
                                                            const settings::TranslationTable& table,
                                                            std::size_t maxCharacters) {
    // Sized for all events at once, so index i stays matched to events[i] even when the limit
    // leaves later lists empty.
    std::vector<std::vector<KaraokeCharacter>> decoded(events.size());
    std::size_t left = maxCharacters;
    if (encoding != KaraokeEncoding::kUtf8) {
        for (std::size_t i = 0; i < events.size() && left > 0; ++i) {
            Bytes part = eventBytes(file, events[i]);
            // With 5 characters left, an event of 8 bytes gives its first 5 and the loop ends.
            // Ignored characters count towards the limit too.
            part = part.first(std::min(left, part.size()));
            left -= part.size();
            auto& out = decoded[i];
            out.reserve(part.size());
            for (std::size_t k = 0; k < part.size(); ++k) {
                const std::uint8_t b = part[k];
                // Only cp1251 goes through the table, and the byte is translated before it is
                // converted to Unicode.
                const char32_t code = encoding == KaraokeEncoding::kCp1252
                                          ? settings::cp1252ToUnicode(b)
                                          : settings::cp1251ToUnicode(table.karaokeChar(b));
                const std::size_t at = events[i].start + k;
                out.push_back(KaraokeCharacter{code, at, at + 1});
            }
        }
        return decoded;
    }
    // UTF-8 is read over the joined bytes, so a character may take bytes of later events.
    const JoinedText joined(file, events);
    // Carried from event to event and never reset. For "a" D0 and BF "b", the first event reads
    // "a" and the character D0 BF, which moves this to 3; the second event then begins at "b".
    std::size_t pos = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::size_t eventEnd = joined.eventStarts[i + 1];
        for (; pos < eventEnd && left > 0; --left) {
            const std::size_t first = pos;
            const auto ch = settings::readUtf8(joined.bytes, pos);
            // Steps over one malformed byte, so that the loop moves on and the next byte gets its
            // own try.
            if (!ch) ++pos;
            // The end comes from the last byte read, plus one. Taking the offset of the following
            // byte would skip over an event header in between, and there is none after the final
            // byte.
            decoded[i].push_back(KaraokeCharacter{ch.value_or(settings::kReplacementCharacter),
                                                  joined.offsets[first],
                                                  joined.offsets[pos - 1] + 1});
        }
    }
    return decoded;
}

}  // namespace melodrix::lyrics
