/*
 * Turns the two byte streams of a disc song into tables. buildDiscLyricRows() must run first,
 * because parseCodeStream() numbers its entries from 1 and asks the finished rows which letter
 * each number means. Neither function keeps state between calls.
 */
#include "player/lyrics/disc_lyric_stream.h"

#include "player/settings/cp1251.h"

namespace melodrix::lyrics {
namespace {

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;
constexpr std::uint8_t kSpace = 32;

}  // namespace

LyricText buildDiscLyricRows(Bytes lyric, const settings::TranslationTable& table,
                             LyricRowTable& rows) {
    rows.clear();
    // The extraction stores one byte beyond the lyric, so the last byte is never a character.
    const std::size_t limit = lyric.size() == 1 ? 1 : lyric.size() - (lyric.empty() ? 0 : 1);
    std::size_t longest = 0;  // row number, 0 for none
    std::size_t longestLength = 0;
    bool rowPending = true;
    for (std::size_t i = 0; i < limit; ++i) {
        const std::uint8_t c = table.discChar(lyric[i]);
        // Look-ahead tests use the stored byte, untranslated.
        const int next = i + 1 < lyric.size() ? lyric[i + 1] : -1;
        // A row is opened only when another byte comes, so a CR at the end leaves no empty row
        // behind.
        if (rowPending) rows.appendRow();
        LyricRow& row = rows.lastRow();
        if (c != kLf && c != kCr) {
            row.text.push_back(settings::cp1251ToUnicode(c));
            if (c != kSpace) ++row.cumulative;
        }
        if (c == kCr) {
            rowPending = true;
            if (next == kLf || next == kCr) ++i;
        } else {
            // Of three spaces the second is skipped and the third starts afresh, so two remain.
            if (c == kSpace && next == kSpace) ++i;
            rowPending = false;
        }
        // Strictly greater, so the first of several equally long rows stays.
        if (row.text.size() > longestLength) {
            longestLength = row.text.size();
            longest = rows.count();
        }
    }
    return longest == 0 ? LyricText() : rows.row(longest).text;
}

void parseCodeStream(Bytes code, const LyricRowTable& rows, LyricEventTable& events) {
    if (code.empty()) return;
    events.resetToPage();
    double time = 0;
    std::int64_t letter = 0;
    std::size_t pos = 0;
    while (pos < code.size()) {
        const std::uint8_t first = code[pos++];
        int halfSixteenths = first;
        if (first > 128) {
            if (pos >= code.size()) break;
            // The bytes 129, 0 give 1 * 128 + 0 = 128 halves, which is 64 sixteenths; 128 alone is
            // a single byte of the same worth.
            halfSixteenths = (first - 128) * 128 + code[pos++];
        }
        const double delta = halfSixteenths / 2.0;
        time += delta;
        // The syllable fires one sixteenth early (never before 0 for the first entry at 0).
        const double sign = time > 0 ? 1 : (time < 0 ? -1 : 0);
        ++letter;
        events.appendSyllable(kSyllableEvent, time - sign, delta, time,
                              [&](LyricEvent& e) { rows.mapDiscLetter(letter, e); });
    }
}

}  // namespace melodrix::lyrics
