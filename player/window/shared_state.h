// The program's shared state: the values that the windows and panels read and set for the whole
// run. One instance, owned by the application object and passed by reference; tests build their
// own. Plain C++ so the core can be tested without windows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/rect.h"
#include "player/settings/settings_file.h"
#include "player/settings/settings_record.h"
#include "player/settings/translation_table.h"
#include "player/window/save_failure.h"

namespace melodrix::window {

// Background picture pipeline: 0 a new slide is wanted, 2 prepared off-screen, 3 saved to
// PIC.BMP, 1 ready and shown at the next page of lyrics.
enum class PictureState : std::int16_t { Wanted = 0, Ready = 1, Prepared = 2, Saved = 3 };

// The slide show's prepared picture in the user data folder.
inline constexpr char kBackgroundPictureName[] = "PIC.BMP";

struct SharedState {
    // Folders are UTF-8 and always end with the separator.
    std::string userDataFolder;
    std::string currentFolder;        // the folder the karaoke file browser shows
    std::string discImagePath;        // current folder (or disc folder) + "rmidi.img"
    std::string discFolder;           // last folder confirmed in the start-folder chooser
    std::string previousFolder;       // where the browser's back button returns
    bool busy = false;                // loading, searching or preparing a disc song
    bool searchAbort = false;         // the user asked a running search to stop
    int switchUpdate = 0;             // 1 while one play switch sets its twin
    std::int16_t clipFlag = 0;        // 1 while the background clip still runs
    std::int32_t lyricAreaWidth = 0;  // main window client size, pixels
    std::int32_t lyricAreaHeight = 0;
    PictureState pictureState = PictureState::Wanted;
    Rect redrawRect;  // the lyric screen area the display repaints

    settings::SettingsRecord settings;  // held in memory for the whole run
    settings::TranslationTable table;

    // The user data folder's PIC.BMP (UTF-8).
    std::string backgroundPicturePath() const { return userDataFolder + kBackgroundPictureName; }

    // The settings file that every save addresses.
    // Always the real user data folder's Param.prm: the record's own folder field is only the
    // form its 110 bytes can hold and never names where the program writes.
    settings::SettingsFile settingsFile() const {
        return settings::SettingsFile(std::filesystem::path(userDataFolder) /
                                      settings::kParamFileName);
    }
};

// A panel's settings save: `programSave` when the program gave one (the disc panel's, which also
// stores the grid row of the list shown), else the record alone. Nothing is written while the
// busy flag is set; a save that fails is told (save_failure.h) and the program goes on.
inline void saveSettings(const SharedState& state, const std::function<void()>& programSave) {
    if (programSave) {
        programSave();
        return;
    }
    const auto file = state.settingsFile();
    saveOrTell(file.path(), [&] { file.save(state.settings, state.busy, std::nullopt, 0); });
}

}  // namespace melodrix::window
