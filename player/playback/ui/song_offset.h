// The singer's offset keys: the words or picture of the playing MP3+G or LRC song shown 50 ms
// earlier ('[') or later (']'); on a Russian layout the same keys ('х', 'ъ').
#pragma once

#include <QString>
#include <optional>

namespace melodrix::playback {

// -50 for the earlier key, +50 for the later one, nothing for any other key.
std::optional<int> offsetStepForKey(int qtKey);

// "Сдвиг −150 мс" (with the minus sign U+2212), "Сдвиг +50 мс", "Сдвиг 0 мс".
QString offsetText(int offsetMs);

}  // namespace melodrix::playback
