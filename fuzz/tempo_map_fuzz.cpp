// Feeds arbitrary bytes to the tempo map of the media device as a MIDI file: a map read from
// anything keeps its promises, and its conversions stay finite and ordered.
#include <algorithm>
#include <array>
#include <cmath>

#include "fuzz/fuzz_support.h"
#include "platform/media/tempo_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace melodrix;
    const auto map = media::TempoMap::fromMidi({data, size});
    if (!map) return 0;
    fuzz::check(map->division() > 0);
    const auto& changes = map->changes();
    fuzz::check(!changes.empty() && changes.front().tick == 0);
    for (std::size_t i = 1; i < changes.size(); ++i)
        fuzz::check(changes[i - 1].tick <= changes[i].tick);

    const double length = map->lengthSeconds();
    fuzz::check(std::isfinite(length) && length >= 0);
    double before = -1;
    std::array<double, 5> ticks{0.0, 1.0, map->lastTick() / 3.0,
                                static_cast<double>(map->lastTick()), map->lastTick() * 2.0 + 7};
    std::sort(ticks.begin(), ticks.end());
    for (const double tick : ticks) {
        const double seconds = map->secondsAtTick(tick);
        fuzz::check(std::isfinite(seconds) && seconds >= before);
        before = seconds;
        const double again = map->tickAtSeconds(seconds);
        fuzz::check(std::fabs(again - tick) <= 1e-6 * std::max(1.0, tick));
        fuzz::check(map->sixteenthOfTick(tick) >= 0 && map->sixteenthAtSeconds(seconds) >= 0);
    }
    fuzz::check(map->tickAtSeconds(-5) == 0);
    return 0;
}
