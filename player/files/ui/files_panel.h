// The karaoke-file side of the settings panel: the folder browser with its search, the play of
// a chosen file and what follows its end, and the play-list folders. It works on the controls
// of frmParam by their names; playback itself is the SongPlayback's.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <QObject>
#include <QString>

#include "player/lyrics/karaoke_extractor.h"
#include "player/sources/paired_song.h"
#include "player/sources/source_dialogs.h"

namespace melodrix::window {
class SettingsPanel;
struct SharedState;
}  // namespace melodrix::window

namespace melodrix::sources {
class SongPlayback;
}

namespace melodrix::files {

class FilesPanel : public QObject {
    Q_OBJECT

public:
    FilesPanel(window::SettingsPanel& panel, window::SharedState& state, QObject* parent = nullptr);

    // The control that starts songs; without one a chosen file is prepared but not played.
    void setPlayback(sources::SongPlayback* playback);

    // Message boxes (Russian texts, No preselected on questions); tests replace them.
    sources::Ask ask;
    sources::Tell tell;

    // The load: the browser on the current folder, showing the karaoke files.
    void showStartFolder();

    // Browser and search.
    void Drive1_Change();
    void Dir1_Change();
    void File1_Click();
    void Check3_Click();
    void Check4_Click();
    void chkFindKar_Click();
    void cmdFindKar_Click();
    // The source switch chose the karaoke files.
    void showKaraokeSource();

    // Play and sequencing.
    void cmdPlayKarFile_Click();
    void nextKarFile();

    // From outside the browser (the command line, a later start, a drop on the window): the
    // karaoke-file source shows `file`'s folder with the file selected, as if the user had
    // chosen them, and the file plays as on a double-click. False when the folder cannot be
    // shown or the browser does not list the file; nothing plays then.
    bool playFromOutside(const std::filesystem::path& file);
    // A folder dropped on the window: the karaoke-file source shows it. False when it cannot
    // be read.
    bool showFromOutside(const std::filesystem::path& folder);

    // Play-list folders.
    void readFileSys(const std::string& folder);
    void lstPLKar_Click();
    void txtNewPLKar_Change();
    void cmdAddLyric_Click();
    void cmdDelLyric_Click();

    // The tables of the song started last (empty for WAV and MP3).
    const lyrics::KaraokeLyrics& lyrics() const { return m_lyrics; }

private:
    void connectControls();
    // Points Drive1, Dir1 and File1 at `folder`; false when it cannot be read.
    bool showFolder(const QString& folder);
    // The karaoke-file source in view: its switch, the browser's column, the file list in front.
    void showKaraokeColumn();
    std::string playListRoot() const;
    void endSequence();
    // Shows a preview (UTF-8, CR LF line ends; empty clears) in the lyric text box that both
    // sources share, so that Save Lyric writes it as it was built.
    void showLyricText(std::string text);

    window::SettingsPanel& m_panel;
    window::SharedState& m_state;
    sources::SongPlayback* m_playback = nullptr;
    int m_nameGuard = 0;
    bool m_showingFolder = false;
    int m_previewClicks = 0;    // File1 clicks so far: a preview shows only if none came after
    bool m_preparing = false;   // a song is being copied and read
    std::string m_workingCopy;  // the last song's working copy, replaced by the next one's
    lyrics::KaraokeLyrics m_lyrics;
    sources::PairedSong m_paired;  // the last MP3+G or LRC song's picture or words
};

}  // namespace melodrix::files
