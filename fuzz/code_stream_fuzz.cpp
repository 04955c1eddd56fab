// Feeds arbitrary bytes to the code-stream parser: the first byte gives how many of the following
// bytes are the lyric file, the rest is codeFile.cod.
#include "fuzz/fuzz_support.h"
#include "player/lyrics/disc_lyric_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace melodrix;
    if (size == 0) return 0;
    const std::size_t lyricLength = std::min<std::size_t>(data[0], size - 1);
    const lyrics::Bytes lyric{data + 1, lyricLength};
    const lyrics::Bytes code{data + 1 + lyricLength, size - 1 - lyricLength};
    lyrics::LyricRowTable rows;
    lyrics::buildDiscLyricRows(lyric, fuzz::identityTable(), rows);
    lyrics::LyricEventTable events;
    lyrics::parseCodeStream(code, rows, events);
    fuzz::check(code.empty() ? events.count() == 0 : events.count() > code.size() / 2);
    fuzz::checkTables(rows, events);
    return 0;
}
