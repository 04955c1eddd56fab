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

#include "player/disc/disc_song_start.h"
#include "player/disc/play_list_disc.h"
#include "player/disc/play_list_file.h"
#include "player/disc/song_grid_row.h"
#include "player/sources/lyric_text_box.h"
#include "player/sources/source_dialogs.h"

namespace melodrix::window {
class MainWindow;
class SettingsPanel;
struct SharedState;
}  // namespace melodrix::window

namespace melodrix::sources {
class SearchRun;
class SongPlayback;
}  // namespace melodrix::sources

namespace melodrix::disc {

inline constexpr char kAllSongsEntry[] = "Все песни диска";
// A play list made with another disc is not played: its entries point into that disc's image.
inline constexpr char kOtherDiscList[] = "Этот плей-лист составлен для другого диска";

class DiscPanel : public QObject {
    Q_OBJECT
public:
    // Connects to the controls of the window's settings panel, fills the window's
    // prepareDiscSource hook and adds the play-list names to the window's load.
    DiscPanel(window::MainWindow& window, window::SharedState& state);
    ~DiscPanel() override;

    // The control that starts songs; without one a chosen song is prepared but not played.
    void setPlayback(sources::SongPlayback* playback);
    // Where new play-list entries take their stamps from (tests give a fixed clock).
    void setEntryClock(std::unique_ptr<EntryClock> clock);

    // Message boxes (Russian texts, No preselected on questions); tests replace them.
    sources::Ask ask;
    sources::Tell tell;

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
    // The disc source was chosen: false when it turned the switch to the karaoke-file source
    // itself (no disc image here or in the index's disc folder).
    bool prepareDiscSource();

    // Search.
    void cmdFind_Click();
    void chkFind_Click();

    // Play and sequencing.
    void cmdPlay_Click();
    void playSelectedSong();
    void nextSongStep();
    void endSequence();
    // Plays disc song `number` as if the user had chosen it on the grid: the disc source is
    // chosen, the list shown keeps it or gives way to all the disc's songs, its row is selected
    // and played. False, with nothing started, when the disc or the song is not there.
    bool playSongNumber(int number);

    // Lyric text panel: the text as built (cp1251; a karaoke file's words in UTF-8), shown in
    // txbLyric with CR LF as one line break. Saving writes it unchanged unless the user edited
    // the box; karaoke words are saved in UTF-8 when cp1251 cannot hold them.
    void fillLyricPanel();
    void showLyricText(std::string text);
    void showKaraokeLyricText(std::string utf8);
    const std::string& lyricText() const { return m_lyricBox.text(); }
    void cmdSaveLyric_Click();

    // The song grid row `row` as the disc core reads it (cp1251 cells).
    GridRow gridRow(int row) const;
    // The song being played (its tables stay with it until the next one).
    const std::optional<PreparedDiscSong>& currentSong() const { return m_song; }

private:
    window::SettingsPanel& panel() const;
    std::filesystem::path userFile(const char* name) const;
    std::optional<int> selectedList() const;
    void connectControls();
    void fillGrid(const std::vector<GridRow>& rows);
    // Colours the cells (row, 0) and (row, 1); the grid's own colours when `marked` is false.
    void colourRow(int row, bool marked);
    std::string panelTextOf(int row, const DiscImage* image) const;
    // A problem with the song index, told once per run after the window's load and activation
    // (the grid shows what could be read meanwhile).
    void tellIndexProblemOnce(const QString& text);
    // The disc whose image is the disc image path; nothing when it cannot be read.
    std::optional<DiscFingerprint> currentDisc();
    // List `name` (cp1251) was made for a disc other than the current one.
    bool listForOtherDisc(const std::string& name);
    void searchFinish(sources::SearchRun& run);
    // The text search's progress, at most every 100 ms: the title line and the lyric box show
    // the song it has reached.
    void showSearchProgress();

    window::MainWindow& m_window;
    window::SharedState& m_state;
    sources::SongPlayback* m_playback = nullptr;
    std::unique_ptr<EntryClock> m_clock;
    int m_gridGuard = 0;
    sources::LyricTextBox& m_lyricBox;  // txbLyric's, shared with the karaoke-file panel
    std::optional<PreparedDiscSong> m_song;
    bool m_indexProblemTold = false;
    bool m_playListProblemTold = false;
    // The list shown was made for another disc: its rows show no words.
    bool m_otherDisc = false;
    struct DiscSeen {
        std::string path;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
        DiscFingerprint disc;
    };
    std::optional<DiscSeen> m_discSeen;
};

using sources::lyricBoxText;
// The pattern and subjects of a search: upper case (Cyrillic included), spaces trimmed.
QString searchKey(const QString& text);

}  // namespace melodrix::disc
