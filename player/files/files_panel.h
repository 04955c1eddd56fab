// The karaoke-file side of the settings panel: the folder browser with its search, the play of
// a chosen file and what follows its end, and the play-list folders. It works on the controls
// of frmParam by their names; playback itself is the FilePlayback's.
#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QString>

#include "karaoke_extractor.h"

namespace melodrix::shell {
class SettingsPanel;
struct SharedState;
}  // namespace melodrix::shell

namespace melodrix::files {

class FilePlayback;

class FilesPanel : public QObject {
    Q_OBJECT

public:
    FilesPanel(shell::SettingsPanel& panel, shell::SharedState& state, QObject* parent = nullptr);

    // The control that starts songs; without one a chosen file is prepared but not played.
    void setPlayback(FilePlayback* playback);
    // The search abort flag and the switch update flag are the main window's, shared with the
    // disc panel; until this is called the panel keeps its own.
    void shareFlags(bool& searchAbort, int& switchUpdate);

    // Message boxes (Russian texts, No preselected on questions); tests replace them.
    std::function<bool(const QString& title, const QString& question)> ask;
    std::function<void(const QString& text)> tell;
    // Shows a lyric text (UTF-8, CR LF line ends; empty clears) in txbLyric. The program
    // gives the disc panel's, so Save Lyric writes the preview as it was built.
    std::function<void(const std::string& text)> showLyricText;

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
    void chAutoPlayKar_Click();
    void lbChAutoPlayKar_Click();
    void chCiklPlayKar_Click();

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
    std::string playListRoot() const;
    void endSequence();

    shell::SettingsPanel& m_panel;
    shell::SharedState& m_state;
    FilePlayback* m_playback = nullptr;
    bool m_ownSearchAbort = false;
    int m_ownSwitchUpdate = 0;
    bool* m_searchAbort = &m_ownSearchAbort;
    int* m_switchUpdate = &m_ownSwitchUpdate;
    int m_nameGuard = 0;
    bool m_showingFolder = false;
    lyrics::KaraokeLyrics m_lyrics;
};

}  // namespace melodrix::files
