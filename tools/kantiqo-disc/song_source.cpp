/*
 * Turns the text form of a song into MIDI tracks and lyric tables in two steps. parseSongSource
 * reads the text line by line into headers and notes, and throws SourceError with the line number
 * when a note is malformed. compileSong then walks those notes with one running clock in
 * sixteenths, which places the melody, the syllables, the row texts and the letter times together,
 * and adds the bass in a second pass over the note starts it kept. karaokeFile and musicFile only
 * choose which of the finished tracks go to the MIDI writer, and in what order.
 */
#include "tools/kantiqo-disc/song_source.h"

#include <cctype>
#include <charconv>
#include <sstream>

#include "player/settings/cp1251.h"

namespace melodrix::discbuilder {

namespace {

// Carriage returns are stripped along with blanks, so a source with CRLF line ends parses like one
// with LF. A string of blanks alone gives an empty result.
std::string trimmed(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

int parseInt(std::string_view s, int line, const char* what) {
    int value = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text has to be a number: "4x" stops before its end, and an empty or too large
    // value sets an error code. All of them end in SourceError.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw SourceError("line " + std::to_string(line) + ": bad " + what + " \"" +
                          std::string(s) + "\"");
    return value;
}

// "C4" = 60; sharps "#", flats "b"; "r" is a rest.
int parsePitch(std::string_view s, int line) {
    if (s == "r") return -1;
    // Semitones above C, indexed by letter from A. A and B come first in the table but lie at the
    // top of their octave, since octave numbers change at C.
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (s.empty() || s[0] < 'A' || s[0] > 'G')
        throw SourceError("line " + std::to_string(line) + ": bad pitch \"" + std::string(s) +
                          "\"");
    int key = steps[s[0] - 'A'];
    std::size_t i = 1;
    // At most one accidental is taken; whatever follows has to parse as the octave. "Bb3" gives 11
    // - 1 = 10, then 10 + 4 * 12 = 58.
    if (i < s.size() && (s[i] == '#' || s[i] == 'b')) key += s[i++] == '#' ? 1 : -1;
    const int octave = parseInt(s.substr(i), line, "octave");
    // The octave may be negative, as parseInt takes a minus sign: "C-1" is key 0, the lowest, and
    // "G9" is 127, the highest.
    key += (octave + 1) * 12;
    if (key < 0 || key > 127)
        throw SourceError("line " + std::to_string(line) + ": pitch out of range");
    return key;
}

// One sixteenth is 480 / 4 = 120 ticks, so a note starting at sixteenth 3 lands on tick 360. A
// fraction of a tick is cut off.
std::uint32_t ticks(double sixteenths) {
    return static_cast<std::uint32_t>(sixteenths * kDivision / 4);
}

}  // namespace

// The fallback serves only when the key is absent. Look keys up in lower case, because the parser
// stores them that way.
std::string SongSource::header(const std::string& key, const std::string& fallback) const {
    const auto it = headers.find(key);
    return it == headers.end() ? fallback : it->second;
}

SongSource parseSongSource(std::string_view text) {
    SongSource source;
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        const auto hash = raw.find('#');
        // "#" starts a comment only at the start of a line or after a blank: "F#4" is a pitch.
        std::string line = raw;
        if (hash == 0 || (hash != std::string::npos && hash > 0 && raw[hash - 1] == ' '))
            line = raw.substr(0, hash);
        line = trimmed(line);
        if (line.empty()) continue;
        const auto colon = line.find(':');
        const auto space = line.find(' ');
        // A header has its colon before any blank and a blank right after it, which keeps
        // "C4:4:la" from passing as one. After the first note line no more headers are accepted,
        // and a "key: value" line there fails as a bad note. A repeated key keeps its last value.
        if (source.lines.empty() && colon != std::string::npos &&
            (space == std::string::npos || colon < space) && colon + 1 < line.size() &&
            line[colon + 1] == ' ') {
            std::string key = trimmed(line.substr(0, colon));
            for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            source.headers[key] = trimmed(line.substr(colon + 1));
            continue;
        }
        std::vector<SourceNote> notes;
        std::istringstream tokens(line);
        std::string token;
        while (tokens >> token) {
            SourceNote note;
            const auto first = token.find(':');
            if (first == std::string::npos)
                throw SourceError("line " + std::to_string(lineNumber) + ": \"" + token +
                                  "\" is not PITCH:SIXTEENTHS[:SYLLABLE]");
            const auto second = token.find(':', first + 1);
            note.key = parsePitch(token.substr(0, first), lineNumber);
            // The duration runs to the second colon, or to the end of the token if there is none.
            // In "C4:4:la" the colons are at 2 and 4, so one character is taken.
            note.sixteenths =
                parseInt(std::string_view(token).substr(first + 1, second == std::string::npos
                                                                       ? std::string::npos
                                                                       : second - first - 1),
                         lineNumber, "duration");
            if (note.sixteenths <= 0)
                throw SourceError("line " + std::to_string(lineNumber) + ": duration must be > 0");
            if (second != std::string::npos) {
                std::string syllable = token.substr(second + 1);
                // A lone "-" stays as the text of the syllable; the join mark counts only after at
                // least one other character.
                if (!syllable.empty() && syllable.back() == '-' && syllable.size() > 1) {
                    note.joinNext = true;
                    syllable.pop_back();
                }
                for (auto& c : syllable)
                    if (c == '_') c = ' ';  // "_" stands for a space inside a syllable
                // Converted last, when the marks are already handled. From here on one byte is one
                // letter, which the letter count in compileSong relies on.
                note.syllable = settings::utf8ToCp1251(syllable);
            }
            notes.push_back(std::move(note));
        }
        source.lines.push_back(std::move(notes));
    }
    return source;
}

CompiledSong compileSong(const SongSource& source, int repeats) {
    CompiledSong song;
    const double tempo = std::stod(source.header("tempo", "100"));
    const auto meter = source.header("meter", "4/4");
    const auto slash = meter.find('/');
    const int numerator = std::stoi(meter.substr(0, slash));
    // A meter without a slash, such as "3", counts quarters.
    const int denominator = slash == std::string::npos ? 4 : std::stoi(meter.substr(slash + 1));
    // "3/4" gives 3 * 16 / 4 = 12 sixteenths a bar, and "6/8" also gives 12. The time signature
    // event wants the denominator as a power of two: 2 for 4, 3 for 8.
    const int barSixteenths = numerator * 16 / denominator;
    int power = 0;
    while ((1 << power) < denominator) ++power;

    song.conductor.meta(0, 0x03, settings::utf8ToCp1251(source.header("title", "Song")));
    song.conductor.tempo(0, tempo);
    song.conductor.timeSignature(0, numerator, power);
    song.words.meta(0, 0x03, "Words");
    // Asked for without a fallback, so a song with no title gets the track name "Song" but no "@T"
    // line.
    for (const char* key : {"title", "words", "music"})
        if (!source.header(key).empty())
            song.words.text(0, "@T" + settings::utf8ToCp1251(source.header(key)));
    song.melody.meta(0, 0x03, "Melody");
    song.melody.programChange(0, 0, std::stoi(source.header("program", "0")));
    song.bass.meta(0, 0x03, "Bass");
    song.bass.programChange(0, 1, 32);

    double t = 0;                                  // sixteenths
    std::vector<std::pair<double, int>> sounding;  // note starts, for the bass
    for (int r = 0; r < repeats; ++r) {
        for (const auto& line : source.lines) {
            bool rowStarted = false;
            std::string row;
            for (std::size_t i = 0; i < line.size(); ++i) {
                const auto& note = line[i];
                // A rest makes no sound but still moves the clock, and it may carry a syllable of
                // its own.
                if (note.key >= 0) {
                    song.melody.noteOn(ticks(t), 0, note.key, 96);
                    song.melody.noteOff(ticks(t + note.sixteenths), 0, note.key);
                    sounding.emplace_back(t, note.key);
                }
                if (!note.syllable.empty()) {
                    // A later syllable in this line means the row goes on. The last one gets no
                    // space after it, so "la-", "la", "lo" make the row "lala lo".
                    bool lastInRow = true;
                    for (std::size_t j = i + 1; j < line.size(); ++j)
                        if (!line[j].syllable.empty()) lastInRow = false;
                    std::string text = note.syllable;
                    if (!note.joinNext && !lastInRow) text += ' ';
                    // "/" marks the first syllable of each row except the very first of the song.
                    // When the body repeats, rows is no longer empty, so its first row gets the
                    // mark too.
                    const bool newRow = !rowStarted && !song.rows.empty();
                    song.words.text(ticks(t), (newRow ? "/" : "") + text);
                    rowStarted = true;
                    row += text;
                    // Each letter of a syllable gets the start time of its note; the "/" is not in
                    // `text` and so is not counted.
                    for (const char c : text)
                        if (c != ' ') song.letterTimes.push_back(t);
                }
                t += note.sixteenths;
            }
            // A line without syllables, such as an interlude, adds no lyric row.
            if (rowStarted) song.rows.push_back(row);
        }
    }
    // One bass note a bar: the melody note sounding at the bar's start, an octave or two down.
    std::size_t n = 0;
    // `n` and `key` carry over from bar to bar, so a bar that starts in a rest or a held note
    // takes the latest note begun by then. Bars before the first melody note stay silent.
    int key = -1;
    for (double bar = 0; bar < t; bar += barSixteenths) {
        while (n < sounding.size() && sounding[n].first <= bar) key = sounding[n++].second;
        if (key < 0) continue;
        // Key 60 goes down two octaves to 36, key 59 only one, to 47.
        const int low = key >= 60 ? key - 24 : key - 12;
        song.bass.noteOn(ticks(bar), 1, low, 80);
        // The last bar is cut at the end of the melody, so the bass never outlasts it.
        song.bass.noteOff(ticks(std::min<double>(bar + barSixteenths, t)), 1, low);
    }
    return song;
}

Bytes karaokeFile(const CompiledSong& song) {
    MidiTrack header;
    header.text(0, "@KMIDI KARAOKE FILE");
    header.text(0, "@V0100");
    header.text(0, "@IMelodrix");
    return writeMidiFile(1, kDivision,
                         {song.conductor, header, song.words, song.melody, song.bass});
}

Bytes musicFile(const CompiledSong& song, int format) {
    return writeMidiFile(format, kDivision, {song.conductor, song.melody, song.bass});
}

}  // namespace melodrix::discbuilder
