// Feeds arbitrary bytes to the disc-song marker reader as midiFile.mid.
#include "fuzz/fuzz_support.h"
#include "player/lyrics/marker_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace melodrix;
    static const auto rows = fuzz::sampleRows();
    lyrics::LyricEventTable events;
    const auto count = lyrics::readSyllableMarkers({data, size}, rows, events);
    fuzz::check(count == events.count() && count >= 1);
    fuzz::checkTables(rows, events);
    return 0;
}
