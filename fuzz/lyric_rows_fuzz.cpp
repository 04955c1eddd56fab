// Feeds arbitrary bytes to the disc lyric row builder as lyricFile.lyr.
#include "fuzz/fuzz_support.h"
#include "player/lyrics/disc_lyric_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace melodrix;
    lyrics::LyricRowTable rows;
    const auto longest = lyrics::buildDiscLyricRows({data, size}, fuzz::identityTable(), rows);
    std::size_t characters = 0;
    for (const auto& row : rows.rows()) {
        fuzz::check(row.text.size() <= longest.size());
        characters += row.text.size();
    }
    fuzz::check(characters <= size);
    return 0;
}
