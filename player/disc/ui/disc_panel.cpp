#include "player/disc/ui/disc_panel.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "platform/base/file_error.h"
#include "platform/grid/folder_lists.h"
#include "platform/grid/song_grid.h"
#include "player/disc/disc_image.h"
#include "player/disc/lyric_text.h"
#include "player/disc/song_index.h"
#include "player/disc/ui/disc_panel_text.h"
#include "player/settings/cp1251.h"
#include "player/settings/song_choices.h"
#include "player/sources/song_playback.h"
#include "player/sources/source_texts.h"
#include "player/window/list_click.h"
#include "player/window/main_window.h"
#include "player/window/save_failure.h"
#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"
#include "player/window/slot_guard.h"
#include "player/window/window_log.h"

namespace melodrix::disc {

namespace fs = std::filesystem;
using namespace panel_text;

DiscPanel::DiscPanel(window::MainWindow& window, window::SharedState& state)
    : QObject(&window),
      m_window(window),
      m_state(state),
      m_clock(std::make_unique<SystemEntryClock>()),
      m_lyricBox(sources::LyricTextBox::of(*window.panel().txbLyric)) {
    ask = sources::questionBox(&panel());
    tell = sources::messageBox(&panel());
    connectControls();

    window.hooks().prepareDiscSource = [this] { return prepareDiscSource(); };
    // Choosing the first list ("all songs") loads the grid.
    window.addLoadStep("the play-list names", [this] {
        if (loadPlayListNames() == 1) panel().lstPlayList->setCurrentRow(0);
    });
}

DiscPanel::~DiscPanel() = default;

window::SettingsPanel& DiscPanel::panel() const { return m_window.panel(); }

fs::path DiscPanel::userFile(const char* name) const {
    return fs::path(m_state.userDataFolder) / name;
}

void DiscPanel::setPlayback(sources::SongPlayback* playback) {
    m_playback = playback;
    if (m_playback) m_playback->setSequencing(sources::Source::Disc, [this] { nextSongStep(); });
}

void DiscPanel::setEntryClock(std::unique_ptr<EntryClock> clock) { m_clock = std::move(clock); }

void DiscPanel::connectControls() {
    window::SettingsPanel& p = panel();
    grid::SongGrid* g = p.Grid;
    connect(g, &grid::SongGrid::LeaveCell, this, window::guarded(this, &DiscPanel::Grid_LeaveCell));
    connect(g, &grid::SongGrid::SelChange, this, window::guarded(this, &DiscPanel::Grid_SelChange));
    connect(g, &grid::SongGrid::Click, this, window::guarded(this, &DiscPanel::Grid_Click));
    connect(g, &grid::SongGrid::DblClick, this, window::guarded(this, &DiscPanel::Grid_DblClick));
    // A list box raises Click for the user's choice and for the program's, not for the -1
    // that emptying it gives.
    connect(p.lstPlayList, &QListWidget::currentRowChanged, this, window::guarded([this](int row) {
                if (row >= 0) lstPlayList_Click();
            }));
    connect(p.lstPLEdit, &QListWidget::currentRowChanged, this, window::guarded([this](int row) {
                if (row >= 0) lstPLEdit_Click();
            }));
    // And for a click on the item already chosen.
    window::onClickOfCurrentItem(*p.lstPlayList, window::guarded([this] { lstPlayList_Click(); }));
    window::onClickOfCurrentItem(*p.lstPLEdit, window::guarded([this] { lstPLEdit_Click(); }));
    p.cmdAddLyric[1].onClick(window::guarded([this] { cmdAddLyric_Click(); }));
    p.cmdDelLyric[1].onClick(window::guarded([this] { cmdDelLyric_Click(); }));
    p.cmdFind.setRadio(true);  // stays down while the search runs; a release aborts it
    p.cmdFind.onClick(window::guarded([this] { cmdFind_Click(); }));
    // Enter in the search box is a click on Find Lyric.
    connect(p.txtFind, &QLineEdit::returnPressed, this, [this] { panel().cmdFind.click(); });
    p.chkFind.onClick(window::guarded([this] { chkFind_Click(); }));
    p.cmdPlay.onClick(window::guarded([this] { cmdPlay_Click(); }));
    p.cmdSaveLyric.onClick(window::guarded([this] { cmdSaveLyric_Click(); }));
    // The user may edit the text before saving it.
    p.txbLyric->setReadOnly(false);

    p.txtFind->setToolTip(QStringLiteral("Образец поиска"));
    p.chkFind.widget()->setToolTip(QStringLiteral("Поиск по тексту в песни"));
    p.cmdFind.widget()->setToolTip(QStringLiteral("Поиск песни в выбранном плей-листе"));
    p.txtNewPL->setToolTip(QString::fromUtf8(sources::kNewPlayListTip));
    p.cmdAddLyric[1].widget()->setToolTip(QString::fromUtf8(sources::kAddToPlayListTip));
    p.cmdDelLyric[1].widget()->setToolTip(QString::fromUtf8(sources::kDeleteFromPlayListTip));
    p.cmdSaveLyric.widget()->setToolTip(QStringLiteral("Сохранить текст песни"));
}

std::optional<int> DiscPanel::selectedList() const {
    const int position = panel().lstPlayList->currentRow();
    if (position < 0) return std::nullopt;
    return position;
}

void DiscPanel::saveSettings() {
    const auto file = m_state.settingsFile();
    window::saveOrTell(file.path(), [&] {
        file.save(m_state.settings, m_state.busy, selectedList(),
                  static_cast<std::int16_t>(panel().Grid->row()));
    });
}

void DiscPanel::saveSettingsUnconditionally() {
    const auto file = m_state.settingsFile();
    window::saveOrTell(file.path(), [&] {
        file.saveUnconditionally(m_state.settings, selectedList(),
                                 static_cast<std::int16_t>(panel().Grid->row()));
    });
}

// --- Play and sequencing -----------------------------------------------------------------------

void DiscPanel::Grid_DblClick() {
    // A song is not prepared while a search or another preparation runs.
    if (m_state.busy) return;
    playSelectedSong();
}

void DiscPanel::cmdPlay_Click() { Grid_DblClick(); }

void DiscPanel::playSelectedSong() {
    const int row = panel().Grid->row();
    if (row == 0) {
        tell(QStringLiteral("Строка не указана"));
        return;
    }
    if (selectedList().value_or(0) != 0) {
        const QListWidgetItem* item = panel().lstPlayList->currentItem();
        if (item && listForOtherDisc(toCp1251(trimSpaces(item->text())))) {
            // Its entries would read another song's bytes of this disc, or none at all.
            tell(QString::fromUtf8(kOtherDiscList));
            m_song.reset();
            endSequence();
            return;
        }
    }
    m_state.busy = true;
    m_state.settings.lastDiscRow = row;
    const fs::path folder(m_state.userDataFolder);
    sources::SongToStart start{
        .file = WorkFiles::in(folder).midi,
        .name = trimSpaces(panel().Grid->textMatrix(row, kTitleLineColumn)).toStdString(),
        .source = sources::Source::Disc};
    const SongRecord record = songRecordFromRow(gridRow(row));
    if (const auto disc = currentDisc()) {
        start.identity = settings::discSongIdentity(disc->size, disc->sum, record.number);
    }
    try {
        const DiscImage image{fs::path(m_state.discImagePath)};
        m_song = prepareDiscSong(image, record, folder, m_state.table);
    } catch (const FileError& error) {
        qCWarning(logDisc) << "song not played:" << error.what();
        // A damaged record (parts outside the image), an unreadable disc, or work files that
        // cannot be written (a full disk): nothing plays.
        m_song.reset();
        m_state.busy = false;
        // The state's folders end with the separator: the parent of "folder/" is the folder.
        const bool writing = error.path().parent_path() == folder.parent_path();
        tell((writing ? QStringLiteral("Песню нельзя воспроизвести: не удалось записать её "
                                       "файлы в папку данных.\n%1")
                      : QStringLiteral("Песню нельзя воспроизвести: её запись в каталоге "
                                       "повреждена или образ диска недоступен.\n%1"))
                 .arg(QString::fromStdString(error.what())));
        endSequence();
        return;
    }
    if (!m_playback) {
        m_state.busy = false;
        return;
    }
    if (m_song->work.hasCode) m_playback->layOutRows(m_song->lyrics.longest);
    start.events = &m_song->lyrics.events;
    start.rows = &m_song->lyrics.rows;
    m_playback->startPlayback(start);
}

void DiscPanel::nextSongStep() {
    if (!m_playback || m_playback->playState() != window::PlayState::Wait) return;
    window::SettingsPanel& p = panel();
    grid::SongGrid& g = *p.Grid;
    if (!p.chAutoPlay.value() || g.rows() <= 1) {
        endSequence();
        return;
    }
    int next = g.row() + 1;
    if (next >= g.rows()) {
        if (!p.chCiklPlay.value()) {
            endSequence();
            return;
        }
        next = 1;
    }
    if (m_playback) m_playback->clipStep();
    // The program moves the selection itself: its own handlers stand aside.
    colourRow(g.row(), false);
    m_gridGuard = 1;
    g.setRow(next);
    m_gridGuard = 0;
    colourRow(next, true);
    if (!g.rowIsVisible(next)) g.setTopRow(next);
    m_state.settings.lastDiscRow = g.row();
    saveSettingsUnconditionally();
    fillLyricPanel();
    playSelectedSong();
}

bool DiscPanel::playSongNumber(int number) {
    if (m_state.busy || number <= 0) return false;
    window::SettingsPanel& p = panel();
    // Choosing the disc source lays out its grid; without a disc the switch turns back.
    if (p.cmdFixSource.value()) p.cmdFixSource.setValue(false);
    if (p.cmdFixSource.value()) return false;
    grid::SongGrid& g = *p.Grid;
    const auto rowOf = [&]() -> int {
        for (int row = 1; row < g.rows(); ++row) {
            if (songRecordFromRow(gridRow(row)).number == number) return row;
        }
        return 0;
    };
    int row = rowOf();
    if (row == 0 && selectedList().value_or(0) != 0) {
        p.lstPlayList->setCurrentRow(0);  // all the disc's songs
        row = rowOf();
    }
    if (row == 0) {
        qCInfo(logDisc) << "no song" << number << "on this disc";
        return false;
    }
    // Selected as nextSongStep does: the program moves the selection itself.
    if (g.row() != 0) colourRow(g.row(), false);
    m_gridGuard = 1;
    g.setRow(row);
    m_gridGuard = 0;
    colourRow(row, true);
    if (!g.rowIsVisible(row)) g.setTopRow(row);
    m_state.settings.lastDiscRow = row;
    fillLyricPanel();
    playSelectedSong();
    return true;
}

void DiscPanel::endSequence() {
    if (m_playback) {
        m_playback->endSequence();
        return;
    }
    panel().show();
    panel().raise();
}

// --- Lyric text panel --------------------------------------------------------------------------

std::string DiscPanel::panelTextOf(int row, const DiscImage* image) const {
    // Failures while reading are ignored: the panel then shows nothing for the song. A list of
    // another disc has no words on this one.
    if (m_otherDisc) return {};
    try {
        const SongRecord song = songRecordFromRow(gridRow(row));
        if (image) return lyricPanelText(*image, song, m_state.table);
        return lyricPanelText(DiscImage(fs::path(m_state.discImagePath)), song, m_state.table);
    } catch (const FileError& error) {
        qCInfo(logDisc) << "no lyric text:" << error.what();
        return {};
    }
}

void DiscPanel::fillLyricPanel() {
    const int row = panel().Grid->row();
    if (row == 0) return;
    showLyricText(panelTextOf(row, nullptr));
}

void DiscPanel::showLyricText(std::string text) { m_lyricBox.showDiscText(std::move(text)); }

void DiscPanel::showKaraokeLyricText(std::string utf8) {
    m_lyricBox.showKaraokeText(std::move(utf8));
}

void DiscPanel::cmdSaveLyric_Click() {
    window::SettingsPanel& p = panel();
    // The words as built unless the user edited them.
    const std::string text = m_lyricBox.textToSave();
    std::string name;
    if (p.cmdFixSource.value()) {
        const QString file = p.File1->fileName();
        name = karaokeTextFileName(file.isEmpty() ? std::nullopt
                                                  : std::optional<std::string>(toCp1251(file)));
    } else if (selectedList().value_or(0) != 0) {
        name = playListTextFileName(PlayListFile(userFile(kPlayListFileName)),
                                    gridRow(p.Grid->row())[kEntryStampColumn]);
    } else {
        name = allSongsTextFileName(SongIndexFile(userFile(kSongIndexFileName)), p.Grid->row());
    }
    if (name.empty()) return;
    try {
        if (m_lyricBox.karaokeWords()) {
            saveKaraokeLyricText(fs::path(m_state.userDataFolder), name, text);
        } else {
            saveLyricText(fs::path(m_state.userDataFolder), name, text);
        }
    } catch (const FileError& error) {
        // A full disk, say: the saved file stays as it was, the words stay in the box.
        qCWarning(logDisc) << "words not saved:" << error.what();
        tell(QStringLiteral("Не удалось сохранить текст песни:\n%1\n%2")
                 .arg(QString::fromStdString(error.path().string()),
                      QString::fromStdString(error.reason())));
    }
}

}  // namespace melodrix::disc
