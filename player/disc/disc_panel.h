// The disc source's panels on the settings panel: the song grid and its highlight, the disc play
// lists and the source switch, the search by title and by text, the play of a grid row, the
// sequencing down the grid, and the lyric text panel with its saving. The data rules are the
// disc core's; playback itself is the PlaybackControl's.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "disc_song_start.h"
#include "play_list_file.h"
#include "song_grid_row.h"

class QElapsedTimer;

namespace melodrix::shell {
class MainWindow;
class SettingsPanel;
struct SharedState;
}  // namespace melodrix::shell

namespace melodrix::playback {
class PlaybackControl;
}

namespace melodrix::disc {

inline constexpr char kAllSongsEntry[] = "Все песни диска";
inline constexpr char kFindCaption[] = "Find Lyric";
inline constexpr char kAbortFindCaption[] = "Abort Find";
// Rows tested between two looks at the user's pending events during a search.
inline constexpr int kSearchPollRows = 5;
// How often a text search shows the song it has reached (title line and lyric box), in ms.
inline constexpr int kSearchProgressMs = 100;

class DiscPanel : public QObject {
    Q_OBJECT
public:
    // Connects to the controls of the window's settings panel and fills the window's
    // loadPlayListNames and prepareSource hooks (the karaoke side of the latter runs whatever
    // the hook did before).
    DiscPanel(shell::MainWindow& window, shell::SharedState& state);
    ~DiscPanel() override;

    void setPlayback(playback::PlaybackControl* playback);
    // The search abort flag and the switch update flag are the main window's, shared with the
    // karaoke-file panel; until this is called the panel keeps its own.
    void shareFlags(bool& searchAbort, int& switchUpdate);
    bool& searchAbortFlag() { return *m_searchAbort; }
    int& switchUpdateFlag() { return *m_switchUpdate; }
    // Where new play-list entries take their stamps from (tests give a fixed clock).
    void setEntryClock(std::unique_ptr<EntryClock> clock);

    // Message boxes (Russian texts, No preselected on questions); tests replace them.
    std::function<bool(const QString& title, const QString& question)> ask;
    std::function<void(const QString& text)> tell;

    // The program's settings save: the record and, when a list is chosen in lstPlayList, the
    // grid's current row as that position's remembered row. Nothing while the busy flag is set.
    void saveSettings();
    void saveSettingsUnconditionally();

    // Song grid.
    void loadAllSongs();
    void highlight(int row);
    void restoreRememberedRow();
    void Grid_LeaveCell();
    void Grid_SelChange();
    void Grid_Click();
    void Grid_DblClick();

    // Play lists and the source switch.
    int loadPlayListNames();
    void lstPlayList_Click();
    void loadPlayList();
    void cmdAddLyric_Click();
    void cmdDelLyric_Click();
    void lstPLEdit_Click();
    // The source switch's content: false when it turned the switch to the karaoke-file source
    // itself (no disc image here or in the index's disc folder).
    bool prepareSource(bool karaoke);

    // Search.
    void cmdFind_Click();
    void chkFind_Click();

    // Play and sequencing.
    void cmdPlay_Click();
    void playSelectedSong();
    void nextSongStep();
    void endSequence();
    void chAutoPlay_Click();
    void chCiklPlay_Click();
    void lbChAutoPlay_Click();

    // Lyric text panel: the text as built (cp1251; a karaoke file's words in UTF-8), shown in
    // txbLyric with CR LF as one line break. Saving writes it unchanged unless the user edited
    // the box; karaoke words are saved in UTF-8 when cp1251 cannot hold them.
    void fillLyricPanel();
    void showLyricText(std::string text);
    void showKaraokeLyricText(std::string utf8);
    const std::string& lyricText() const { return m_lyricText; }
    void cmdSaveLyric_Click();

    // The song grid row `row` as the disc core reads it (cp1251 cells).
    GridRow gridRow(int row) const;
    // The song being played (its tables stay with it until the next one).
    const std::optional<PreparedDiscSong>& currentSong() const { return m_song; }

private:
    shell::SettingsPanel& panel() const;
    std::filesystem::path userFile(const char* name) const;
    std::optional<int> selectedList() const;
    void connectControls();
    void fillGrid(const std::vector<GridRow>& rows);
    // Colours the cells (row, 0) and (row, 1); the grid's own colours when `marked` is false.
    void colourRow(int row, bool marked);
    std::string panelTextOf(int row, const DiscImage* image) const;
    void searchFinish();
    bool searchPoll(int& tested, QElapsedTimer& sinceShown);
    void showSearchProgress();

    shell::MainWindow& m_window;
    shell::SharedState& m_state;
    playback::PlaybackControl* m_playback = nullptr;
    std::unique_ptr<EntryClock> m_clock;
    bool m_ownSearchAbort = false;
    int m_ownSwitchUpdate = 0;
    bool* m_searchAbort = &m_ownSearchAbort;
    int* m_switchUpdate = &m_ownSwitchUpdate;
    int m_gridGuard = 0;
    std::string m_lyricText;
    bool m_karaokeWords = false;  // m_lyricText is a karaoke file's words, in UTF-8
    QString m_shownText;
    std::optional<PreparedDiscSong> m_song;
};

// How txbLyric shows a panel text (cp1251, or UTF-8 when `utf8`): a CR LF is one line break
// and an extra LF right after it adds none, as a system edit box shows it.
QString lyricBoxText(const std::string& panelText, bool utf8 = false);
// The pattern and subjects of a search: upper case (Cyrillic included), spaces trimmed.
QString searchKey(const QString& text);

}  // namespace melodrix::disc
