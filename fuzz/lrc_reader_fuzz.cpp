// Feeds arbitrary bytes to the LRC reader: every part ends no sooner than it starts, parts of a
// line follow each other, lines come sorted, texts are well-formed UTF-8, and a small item limit
// holds.
#include "fuzz/fuzz_support.h"
#include "player/settings/utf8.h"
#include "player/songs/lrc_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace melodrix;
    for (const std::size_t limit : {songs::kMaxLrcItems, std::size_t{64}}) {
        const auto song = songs::readLrc({data, size}, limit);
        std::size_t items = song.tags.size();
        std::int64_t previous = 0;
        for (const auto& line : song.lines) {
            fuzz::check(line.start >= previous && line.start >= 0);
            previous = line.start;
            items += 1 + line.parts.size();
            std::int64_t partStart = line.start;
            for (const auto& part : line.parts) {
                fuzz::check(part.start >= partStart);
                fuzz::check(!part.end || *part.end >= part.start);
                fuzz::check(settings::isValidUtf8(part.text));
                partStart = part.start;
            }
        }
        // Blank parts are dropped, so the items read may be fewer than counted.
        fuzz::check(items <= limit + song.tags.size());
    }
    return 0;
}
