// Feeds arbitrary bytes to the loading of the three settings files (set.set, setkar.set and
// Param.prm, cut from the input): a file too short for its records is restored from the
// template and named, a usable one is read as it is.
#include "fuzz/fuzz_support.h"
#include "platform/base/file_error.h"
#include "player/settings/record_file.h"
#include "player/settings/settings_file.h"

namespace {

using namespace melodrix;
using namespace melodrix::settings;
namespace fs = std::filesystem;

const fs::path& templateFolder() {
    static const fs::path folder = [] {
        const auto path = fuzz::scratchFolder() / "templates";
        fs::create_directories(path);
        const auto table = TranslationTable::identity();
        writeFileAtomically(path / kDiscTableFileName, table.disc);
        writeFileAtomically(path / kKaraokeTableFileName, table.karaoke);
        writeFileAtomically(path / kParamFileName, SettingsRecord{}.toBytes());
        return path;
    }();
    return folder;
}

bool restored(const LoadedSettings& s, const char* name) {
    return std::find(s.restored.begin(), s.restored.end(), name) != s.restored.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [disc, rest] = fuzz::splitInput(data, size);
    const auto [karaoke, param] = fuzz::splitInput(rest.data(), rest.size());
    const auto user = fuzz::scratchFolder() / "user";
    std::error_code ignored;
    fs::remove_all(user, ignored);
    fs::create_directories(user);
    // Names in another letter case are found all the same.
    writeFileAtomically(user / "SET.set", std::vector<std::uint8_t>(disc.begin(), disc.end()));
    writeFileAtomically(user / "SETKAR.set",
                        std::vector<std::uint8_t>(karaoke.begin(), karaoke.end()));
    writeFileAtomically(user / kParamFileName,
                        std::vector<std::uint8_t>(param.begin(), param.end()));

    const auto loaded = loadSettingsFiles(user, templateFolder());
    const auto identity = TranslationTable::identity();
    fuzz::check(restored(loaded, kDiscTableFileName) == (disc.size() < 256));
    fuzz::check(restored(loaded, kKaraokeTableFileName) == (karaoke.size() < 256));
    fuzz::check(restored(loaded, kParamFileName) == (param.size() < kSettingsRecordSize));
    fuzz::check(disc.size() < 256
                    ? loaded.table.disc == identity.disc
                    : std::equal(loaded.table.disc.begin(), loaded.table.disc.end(), disc.begin()));
    fuzz::check(karaoke.size() < 256 ? loaded.table.karaoke == identity.karaoke
                                     : std::equal(loaded.table.karaoke.begin(),
                                                  loaded.table.karaoke.end(), karaoke.begin()));
    // Every stored byte shows as some character, byte 0 of a disc text as character 0.
    fuzz::check(loaded.table.discChar(0) == 0);
    if (param.size() >= kSettingsRecordSize)
        fuzz::check(loaded.record.toBytes() == SettingsRecord::fromBytes(param).toBytes());
    return 0;
}
