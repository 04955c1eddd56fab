// Feeds arbitrary bytes to the karaoke file preview.
#include "fuzz/fuzz_support.h"
#include "player/lyrics/lyric_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace melodrix;
    const auto p = lyrics::previewKaraokeLyrics({data, size}, fuzz::identityTable());
    fuzz::check(p.length >= 0);
    // Each stored byte adds at most one character (three UTF-8 bytes at most: the code pages
    // and a broken byte stay in the first plane), or CR LF for a row break.
    fuzz::check(p.text.size() <= 3 * size);
    return 0;
}
