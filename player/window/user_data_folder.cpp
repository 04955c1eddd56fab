#include "player/window/user_data_folder.h"

#include <system_error>

#include "platform/base/file_error.h"
#include "player/disc/disc_image.h"
#include "player/disc/song_index.h"
#include "player/settings/cp1251.h"
#include "player/settings/exact_text.h"
#include "player/settings/settings_file.h"
#include "player/settings/settings_record.h"

namespace melodrix::window {

namespace fs = std::filesystem;

void createUserDataFolder(const std::string& userDataFolder, const fs::path& programDataFolder) {
    const fs::path folder(userDataFolder);
    std::error_code ec0;
    for (const fs::path& made : {folder, folder / "NewTxt", folder / "PlayLists"}) {
        std::error_code ec;
        fs::create_directories(made, ec);
        if (ec) {
            throw FileError(made, "cannot create the folder: " + ec.message());
        }
    }
    // The order of the copies; the play lists, index and settings may come read-only from the
    // delivery medium and are made writable, the translation tables keep what they have.
    static const char* const kTemplates[] = {"NewpList.lst", "NewList.lst", "Param.prm", "set.set",
                                             "setkar.set"};
    for (int i = 0; i < 5; ++i) {
        const fs::path from = programDataFolder / kTemplates[i];
        const fs::path to = folder / kTemplates[i];
        std::error_code ec;
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            throw FileError(from, "cannot copy the template: " + ec.message());
        }
        if (i < 3) {
            fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add, ec);
        }
    }
    // The delivered index stores the folder its demo disc was built in; the demo disc as
    // delivered in the program's data folder is the natural first start folder.
    const fs::path demoDisc = programDataFolder / "demo" / "disc";
    if (fs::is_regular_file(demoDisc / disc::kDiscImageFileName, ec0)) {
        std::string demoFolder = demoDisc.string();
        demoFolder.push_back(static_cast<char>(fs::path::preferred_separator));
        disc::SongIndexFile(folder / disc::kSongIndexFileName)
            .writeDiscFolder(settings::rememberExactText(folder, disc::kDiscFolderKey, demoFolder,
                                                         disc::kDiscFolderWidth));
    }
    const settings::SettingsFile param(folder / settings::kParamFileName);
    settings::SettingsRecord record = param.load();
    record.dataFolder =
        settings::fieldForm(userDataFolder, settings::SettingsRecord::kDataFolderWidth);
    param.saveUnconditionally(record, std::nullopt, 0);
}

}  // namespace melodrix::window
