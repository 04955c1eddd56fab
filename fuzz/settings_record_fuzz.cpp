// Feeds arbitrary bytes to the settings file as Param.prm: the record reads back as stored, the
// row table entries read as stored, and a save changes only the record and the one entry.
#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "platform/base/file_error.h"
#include "player/settings/record_file.h"
#include "player/settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace melodrix;
    using namespace melodrix::settings;
    if (size < 2) return 0;
    // The first two bytes choose the play-list position and the grid row a save writes.
    const int position = data[0] % 64;
    const auto row = static_cast<std::int16_t>(data[1] * 131 - 300);
    const std::span<const std::uint8_t> bytes(data + 2, size - 2);

    const auto record = SettingsRecord::fromBytes(bytes);
    const auto back = record.toBytes();
    for (std::size_t i = 0; i < kSettingsRecordSize; ++i)
        fuzz::check(back[i] == (i < bytes.size() ? bytes[i] : 0));

    const SettingsFile file(fuzz::scratchFile(kParamFileName, bytes));
    for (int i = 0; i < 4; ++i) {
        const auto at = kSettingsRecordSize + 2 * static_cast<std::size_t>(i);
        fuzz::check(file.rememberedRow(i) == (at + 2 <= bytes.size() ? readInt16(bytes, at) : 0));
    }
    SettingsRecord loaded;
    try {
        loaded = file.load();
    } catch (const FileError&) {
        fuzz::check(bytes.size() < kSettingsRecordSize);
        return 0;
    }
    fuzz::check(loaded.toBytes() == back);

    loaded.fontName = "Fuzz";
    file.saveUnconditionally(loaded, position, row);
    const auto saved = readWholeFile(file.path());
    const auto entry = kSettingsRecordSize + 2 * static_cast<std::size_t>(position);
    fuzz::check(saved.size() == std::max(bytes.size(), entry + 2));
    fuzz::check(SettingsRecord::fromBytes(saved).fontNameTrimmed() == "Fuzz");
    fuzz::check(file.rememberedRow(position) == row);
    for (std::size_t i = kSettingsRecordSize; i < bytes.size(); ++i)
        if (i != entry && i != entry + 1) fuzz::check(saved[i] == bytes[i]);
    return 0;
}
