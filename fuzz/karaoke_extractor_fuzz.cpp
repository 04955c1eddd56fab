// Feeds arbitrary bytes to the karaoke lyric extractor as a copied .kar file.
#include "fuzz/fuzz_support.h"
#include "player/lyrics/karaoke_extractor.h"
#include "player/lyrics/lyric_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace melodrix;
    const auto k = lyrics::extractKaraokeLyrics({data, size}, fuzz::identityTable());
    fuzz::check(k.timeline.back().code == 0 && k.rows.count() >= 1);
    fuzz::check(k.events.count() >= k.timeline.size() + 1);
    fuzz::checkTables(k.rows, k.events);
    // Every reader of a file reads its words in the one encoding decided for the file.
    fuzz::check(lyrics::previewKaraokeLyrics({data, size}, fuzz::identityTable()).encoding ==
                k.encoding);
    return 0;
}
