/*
 * Puts together a playable karaoke window and feeds songs to it. The constructor fills the shared
 * state's paths first, then hands that one state object to the window, karaoke screen, backgrounds
 * panel and playback control. A song then goes through a working copy on disk into m_song, whose
 * longest row sets the layout before playback starts.
 */
#include "player/backgrounds/backgrounds_stage.h"

#include <chrono>
#include <string>
#include <utility>

#include "platform/media/system_media_device.h"
#include "platform/video/system_video_player.h"
#include "player/backgrounds/backgrounds_panel.h"
#include "player/disc/disc_image.h"
#include "player/playback/ui/karaoke_screen.h"
#include "player/playback/ui/playback_control.h"
#include "player/settings/record_file.h"
#include "player/window/main_window.h"
#include "player/window/user_data_folder.h"

namespace melodrix::backgrounds {

namespace fs = std::filesystem;

BackgroundsStage::BackgroundsStage(const fs::path& programData, const fs::path& home) {
    // The trailing slash matters: file names are appended to this string directly, as play() does
    // with its working copy.
    m_state.userDataFolder = (home / "Melodrix Video").string() + "/";
    window::createUserDataFolder(m_state.userDataFolder, programData);
    m_state.currentFolder = m_state.userDataFolder;
    m_state.discImagePath = m_state.currentFolder + disc::kDiscImageFileName;

    m_synth.waitUntilReady(std::chrono::seconds(10));
    window::PlaybackDevices devices;
    devices.MCI = std::make_unique<media::SystemMediaDevice>(m_synth);
    devices.wMP = std::make_unique<video::SystemVideoPlayer>();
    // The devices move into the window here, so the control below gets them back through the
    // window's accessors.
    m_window = std::make_unique<window::MainWindow>(m_state, programData, std::move(devices));
    m_screen = new playback::KaraokeScreen(*m_window, m_state);
    m_backgrounds = new BackgroundsPanel(*m_window, m_state);
    m_backgrounds->showOn(m_screen->widget());
    m_control = std::make_unique<playback::PlaybackControl>(*m_window, m_state, m_window->MCI(),
                                                            *m_screen, &m_window->wMP());
    // The control reaches the slide show only through these three hooks. They capture `this`,
    // which stays valid because a stage can't be copied.
    m_control->setSlideTimer = [this](bool on) { m_backgrounds->setSlideTimer(on); };
    m_control->slideTimerEnabled = [this] { return m_backgrounds->slideTimerEnabled(); };
    m_control->nextClipStep = [this] { m_backgrounds->nextClipStep(); };

    // Load and activation come last, once the screen, panel, control and hooks are all in place.
    m_window->Form_Load();
    m_window->Form_Activate();
}

// Members go in reverse order of declaration: the control before the window it refers to, and the
// window before the synthesizer and shared state.
BackgroundsStage::~BackgroundsStage() = default;

window::SettingsPanel& BackgroundsStage::panel() { return m_window->panel(); }

void BackgroundsStage::play(const fs::path& kar) {
    const fs::path copy = m_state.userDataFolder + "midiFile.MID";
    // The copy has one fixed name, so without overwriting, a second song would throw.
    fs::copy_file(kar, copy, fs::copy_options::overwrite_existing);
    m_song = lyrics::extractKaraokeLyrics(settings::readWholeFile(copy), m_state.table);
    m_screen->layOutRows(m_song.longest);
    // Events and rows are passed as pointers into m_song, which is why the words are a member and
    // not a local.
    m_control->startPlayback({.file = copy,
                              .name = copy.filename().string(),
                              .events = &m_song.events,
                              .rows = &m_song.rows,
                              .source = sources::Source::KaraokeFiles});
}

}  // namespace melodrix::backgrounds
