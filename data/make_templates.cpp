// Writes the template files that the first-run setup copies into a new user data folder:
// Param.prm with the default settings, the identity translation tables set.set and
// setkar.set, an empty play-list file NewpList.lst and an index NewList.lst with no songs.
#include <array>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"
#include "player/settings/settings_file.h"
#include "player/settings/settings_record.h"
#include "player/settings/translation_table.h"

namespace {
using namespace melodrix::settings;

// 0x00BBGGRR from the text style palette.
constexpr std::int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

SettingsRecord defaultSettings() {
    SettingsRecord r;
    r.fontName = "DejaVu Sans";  // Cyrillic, present on every machine we support
    r.fontBold = kTrue;
    r.fontItalic = kFalse;
    r.textRaised = kTrue;
    r.rowCountIndex = 2;  // 4 rows
    r.verseTextColor = rgb(255, 255, 255);
    r.activeTextColor = rgb(255, 255, 0);
    r.letterFill = kFalse;
    r.pictureSizeIndex = 1;  // 2x2
    r.pictureFileIndex = 0;
    r.pictureTop = 0;
    r.pictureLeft = 0;
    r.videoClipIndex = 0;
    r.gridMarkBackColor = rgb(0, 0, 128);
    r.gridMarkForeColor = rgb(255, 255, 255);
    r.dataFolder = "";  // set by the first-run setup
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_templates OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    try {
        std::filesystem::create_directories(out);
        SettingsFile(out / kParamFileName).saveUnconditionally(defaultSettings(), std::nullopt, 0);
        const auto table = TranslationTable::identity();
        writeFileAtomically(out / kDiscTableFileName, table.disc);
        writeFileAtomically(out / kKaraokeTableFileName, table.karaoke);

        std::vector<std::uint8_t> playLists(320, 0);  // entry count E = 0
        writeFileAtomically(out / "NewpList.lst", playLists);

        std::vector<std::uint8_t> index(256, 0);
        writeInt32(index, 0, 1);  // the header alone: no songs
        writeText(index, 4, 252, "");
        writeFileAtomically(out / "NewList.lst", index);
    } catch (const melodrix::FileError& e) {
        std::fprintf(stderr, "make_templates: %s\n", e.what());
        return 1;
    }
    return 0;
}
