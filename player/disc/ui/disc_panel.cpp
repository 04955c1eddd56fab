#include "player/disc/ui/disc_panel.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include "platform/base/file_error.h"
#include "platform/grid/folder_lists.h"
#include "platform/grid/song_grid.h"
#include "player/disc/disc_image.h"
#include "player/disc/lyric_text.h"
#include "player/disc/song_index.h"
#include "player/files/file_search.h"
#include "player/settings/cp1251.h"
#include "player/settings/exact_text.h"
#include "player/settings/record_file.h"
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

namespace {

namespace fs = std::filesystem;

QString fromCp1251(std::string_view text) {
    return QString::fromStdString(settings::cp1251ToUtf8(text));
}

std::string toCp1251(const QString& text) { return settings::utf8ToCp1251(text.toStdString()); }

// Leading and trailing spaces removed, and nothing else (tabs and breaks stay).
QString trimSpaces(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' ')) ++first;
    while (last > first && text[last - 1] == QLatin1Char(' ')) --last;
    return text.mid(first, last - first);
}

int findTrimmed(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
        if (trimSpaces(list->item(i)->text()) == text) return i;
    }
    return -1;
}

}  // namespace

QString lyricBoxText(const std::string& panelText, bool utf8) {
    const QString text = utf8 ? QString::fromStdString(panelText) : fromCp1251(panelText);
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() &&
            text[i + 1] == QLatin1Char('\n')) {
            shown += QLatin1Char('\n');
            ++i;
            // An edit box shows the LF that the panel adds behind a stored CR LF as nothing.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        } else {
            shown += text[i];
        }
    }
    return shown;
}

QString searchKey(const QString& text) { return trimSpaces(text).toUpper(); }

DiscPanel::DiscPanel(window::MainWindow& window, window::SharedState& state)
    : QObject(&window),
      m_window(window),
      m_state(state),
      m_clock(std::make_unique<SystemEntryClock>()) {
    ask = sources::questionBox(&panel());
    tell = sources::messageBox(&panel());
    connectControls();

    window::MainWindowHooks& hooks = window.hooks();
    hooks.loadPlayListNames = [this] { return loadPlayListNames(); };
    hooks.prepareDiscSource = [this] { return prepareDiscSource(); };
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

// --- Song grid ---------------------------------------------------------------------------------

GridRow DiscPanel::gridRow(int row) const {
    GridRow cells;
    for (std::size_t c = 0; c < kGridColumnCount; ++c) {
        cells[c] = toCp1251(panel().Grid->textMatrix(row, static_cast<int>(c)));
    }
    return cells;
}

void DiscPanel::fillGrid(const std::vector<GridRow>& rows) {
    grid::SongGrid& g = *panel().Grid;
    g.setRows(1);
    g.setRows(static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t c = 0; c < kGridColumnCount; ++c) {
            g.setTextMatrix(static_cast<int>(i) + 1, static_cast<int>(c), fromCp1251(rows[i][c]));
        }
    }
}

void DiscPanel::loadAllSongs() {
    const UserSongIndex index(fs::path(m_state.userDataFolder), m_window.programDataFolder());
    const fs::path path = index.file().path();
    SongIndex loaded;
    try {
        // A copy that is missing or holds no song comes back from the disc's own index, the
        // user's own kept one or the template; the disc folder is the image's.
        const fs::path image(m_state.discImagePath);
        const std::string folder =
            image.has_parent_path() ? image.parent_path().string() + "/" : std::string();
        const IndexTaken taken = index.retakeIfEmpty(folder);
        if (taken != IndexTaken::Unchanged) {
            qCInfo(logDisc) << "song index taken again, source" << static_cast<int>(taken);
        }
        loaded = index.file().load();
    } catch (const FileError& error) {
        qCWarning(logDisc) << "no song index:" << error.what();
        fillGrid({});
        tellIndexProblemOnce(QStringLiteral("Каталог песен недоступен:\n%1\n%2")
                                 .arg(QString::fromStdString(error.path().string()),
                                      QString::fromStdString(error.reason())));
        return;
    }
    m_otherDisc = false;
    // The rows the file holds whole: an index whose count runs past its end gives no empty rows.
    fillGrid(allSongsRows(std::move(loaded.songs)));
    if (loaded.oversized) {
        tellIndexProblemOnce(
            QStringLiteral("Каталог песен больше, чем может быть (больше 32 767 записей):\n%1\n"
                           "Прочитано только его начало.")
                .arg(QString::fromStdString(path.string())));
    } else if (loaded.damaged) {
        tellIndexProblemOnce(
            QStringLiteral("Каталог песен повреждён:\n%1\nПоказаны все целые записи, "
                           "которые в нём есть.")
                .arg(QString::fromStdString(path.string())));
    }
}

void DiscPanel::tellIndexProblemOnce(const QString& text) {
    if (m_indexProblemTold) return;
    m_indexProblemTold = true;
    qCWarning(logDisc) << "song index:" << text;
    // The load selects the all-songs list before the window shows: the box waits for it.
    QTimer::singleShot(0, this, [this, text] { tell(text); });
}

void DiscPanel::colourRow(int row, bool marked) {
    grid::SongGrid& g = *panel().Grid;
    const int keptGuard = m_gridGuard;
    m_gridGuard = 1;
    const int keptRow = g.row();
    const int keptCol = g.col();
    const auto back =
        marked ? static_cast<grid::BgrColor>(m_state.settings.gridMarkBackColor) : g.backColor();
    const auto fore =
        marked ? static_cast<grid::BgrColor>(m_state.settings.gridMarkForeColor) : g.foreColor();
    g.setRow(row);
    for (int c : {0, 1}) {
        g.setCol(c);
        g.setCellBackColor(back);
        g.setCellForeColor(fore);
    }
    g.setCol(keptCol);
    g.setRow(keptRow);
    m_gridGuard = keptGuard;
}

void DiscPanel::highlight(int row) {
    if (row == 0) return;
    grid::SongGrid& g = *panel().Grid;
    colourRow(row, true);
    if (!g.rowIsVisible(row)) {
        const int keptGuard = m_gridGuard;
        m_gridGuard = 1;
        g.setTopRow(row);
        m_gridGuard = keptGuard;
    }
    panel().lbTxtLyric->setText(trimSpaces(g.textMatrix(row, kTitleLineColumn)));
    panel().lbTxtLyric->repaint();
    fillLyricPanel();
}

void DiscPanel::Grid_LeaveCell() {
    if (m_gridGuard != 0) return;
    m_gridGuard = 1;
    const int row = panel().Grid->row();
    if (row != 0) colourRow(row, false);
    m_gridGuard = 0;
}

void DiscPanel::Grid_SelChange() {
    if (m_gridGuard != 0) return;
    panel().Grid->setFocus();
    m_gridGuard = 1;
    highlight(panel().Grid->row());
    saveSettings();
    m_gridGuard = 0;
}

void DiscPanel::Grid_Click() { m_state.settings.lastDiscRow = panel().Grid->row(); }

void DiscPanel::restoreRememberedRow() {
    grid::SongGrid& g = *panel().Grid;
    m_gridGuard = 1;
    const int position = selectedList().value_or(0);
    const int remembered = m_state.settingsFile().rememberedRow(position);
    // A negative entry counts as missing too: there is no such row to select.
    if (remembered > 0 && remembered <= g.rows() - 1) {
        g.setRow(remembered);
    } else {
        g.setRow(1);
        saveSettings();
    }
    highlight(g.row());
    m_gridGuard = 0;
}

// --- Play lists and the source switch ----------------------------------------------------------

int DiscPanel::loadPlayListNames() {
    window::SettingsPanel& p = panel();
    p.lstPlayList->clear();
    p.lstPLEdit->clear();
    const PlayListFile file(userFile(kPlayListFileName));
    const ListNames names = file.readNames();
    if (names.damaged && !m_playListProblemTold) {
        // Told once a run; the file stays as it is and adds go on into its free slots.
        m_playListProblemTold = true;
        const QString text =
            QStringLiteral(
                "Файл плей-листов повреждён: имена некоторых списков в нём не являются "
                "текстом.\n%1\nЭти записи не показаны, файл оставлен как есть.")
                .arg(QString::fromStdString(file.path().string()));
        qCWarning(logDisc) << "play lists:" << text;
        QTimer::singleShot(0, this, [this, text] { tell(text); });
    }
    for (const std::string& name : names.names) {
        const QString shown = fromCp1251(name);
        sources::insertSorted(p.lstPlayList, shown);
        sources::insertSorted(p.lstPLEdit, shown);
    }
    // Inserting before the current item would move the selection; there is none yet.
    p.lstPlayList->insertItem(0, QString::fromUtf8(kAllSongsEntry));
    return 1;
}

void DiscPanel::lstPlayList_Click() {
    if (selectedList().value_or(-1) != 0) {
        loadPlayList();
    } else {
        loadAllSongs();
    }
    if (panel().Grid->rows() <= 1) return;
    restoreRememberedRow();
}

void DiscPanel::loadPlayList() {
    const QListWidgetItem* item = panel().lstPlayList->currentItem();
    if (!item) return;
    const std::string name = toCp1251(trimSpaces(item->text()));
    panel().Grid->setRows(1);
    m_otherDisc = listForOtherDisc(name);
    fillGrid(playListRows(PlayListFile(userFile(kPlayListFileName)).loadList(name)));
}

std::optional<DiscFingerprint> DiscPanel::currentDisc() {
    // Told once per image as it is: the same disc is not read again at every play.
    std::error_code ec;
    const fs::path image(m_state.discImagePath);
    const auto size = fs::file_size(image, ec);
    if (ec) return std::nullopt;
    const auto written = fs::last_write_time(image, ec);
    if (ec) return std::nullopt;
    if (m_discSeen && m_discSeen->path == m_state.discImagePath && m_discSeen->size == size &&
        m_discSeen->written == written)
        return m_discSeen->disc;
    try {
        m_discSeen = DiscSeen{m_state.discImagePath, size, written, fingerprintOf(image)};
    } catch (const FileError& error) {
        qCInfo(logDisc) << "disc not told:" << error.what();
        return std::nullopt;
    }
    return m_discSeen->disc;
}

bool DiscPanel::listForOtherDisc(const std::string& name) {
    // A list made before discs were kept plays as it always did.
    const auto kept = PlayListDiscs(userFile(kPlayListDiscsFileName)).of(name);
    if (!kept) return false;
    const auto disc = currentDisc();
    return disc && *disc != *kept;
}

void DiscPanel::cmdAddLyric_Click() {
    window::SettingsPanel& p = panel();
    const int row = p.Grid->row();
    if (row == 0) return;
    const QListWidgetItem* shownItem = p.lstPlayList->currentItem();
    const QString shown = shownItem ? trimSpaces(shownItem->text()) : QString();
    const QString target = trimSpaces(p.txtNewPL->text());
    const bool existed = !target.isEmpty() && findTrimmed(p.lstPlayList, target) >= 0;

    const PlayListFile file(userFile(kPlayListFileName));
    const std::string listName =
        target.isEmpty() ? std::string(kDefaultListName) : toCp1251(target);
    try {
        // A list keeps the disc it was made for; a song of another disc is not mixed into it.
        const auto names = file.loadNames();
        if (std::find(names.begin(), names.end(), listName) != names.end()) {
            if (listForOtherDisc(listName)) {
                tell(QString::fromUtf8(kOtherDiscList));
                return;
            }
        } else if (const auto disc = currentDisc()) {
            PlayListDiscs(userFile(kPlayListDiscsFileName)).set(listName, *disc);
        }
        file.append(songRecordFromRow(gridRow(row)), toCp1251(target), m_clock->stamp());
    } catch (const FileError& error) {
        // A full play-list file (32,767 entries) or one that cannot be written: the old file
        // stays, the user is told, the program goes on.
        qCWarning(logDisc) << "song not added:" << error.what();
        tell(QStringLiteral("Не удалось добавить песню в плей-лист:\n%1\n%2")
                 .arg(QString::fromStdString(error.path().string()),
                      QString::fromStdString(error.reason())));
        return;
    }
    // An existing list is not reloaded, even when it is the one shown.
    if (existed) return;

    loadPlayListNames();
    const int again = findTrimmed(p.lstPlayList, shown);
    if (again >= 0) p.lstPlayList->setCurrentRow(again);
    const int edit = findTrimmed(p.lstPLEdit, target);
    if (edit >= 0) p.lstPLEdit->setCurrentRow(edit);
}

void DiscPanel::cmdDelLyric_Click() {
    window::SettingsPanel& p = panel();
    if (selectedList().value_or(-1) == 0) {
        tell(QStringLiteral("Невозможно удалить из каталога"));
        return;
    }
    const int row = p.Grid->row();
    if (row == 0) return;
    if (!ask(QString::fromUtf8(sources::kDeleteTitle), QString::fromUtf8(sources::kDeleteQuestion)))
        return;
    const std::string key = settings::trim(gridRow(row)[kEntryStampColumn]);
    // A stamp deleted meanwhile leaves the file alone; the list is reloaded all the same.
    PlayListFile(userFile(kPlayListFileName)).remove(key);
    lstPlayList_Click();
}

void DiscPanel::lstPLEdit_Click() {
    const QListWidgetItem* item = panel().lstPLEdit->currentItem();
    if (item) panel().txtNewPL->setText(item->text());
}

bool DiscPanel::prepareDiscSource() {
    window::SettingsPanel& p = panel();
    if (!isUsableDiscImage(m_state.discImagePath)) {
        const std::string folder = settings::readExactText(
            m_state.userDataFolder, kDiscFolderKey,
            SongIndexFile(userFile(kSongIndexFileName)).discFolder(), kDiscFolderWidth);
        m_state.discImagePath = folder + kDiscImageFileName;
        if (!isUsableDiscImage(m_state.discImagePath)) {
            p.cmdFixSource.setValue(true);  // runs the switch again for the karaoke-file source
            return false;
        }
        m_state.currentFolder = folder;
    }
    lstPlayList_Click();
    return true;
}

// --- Search ------------------------------------------------------------------------------------

void DiscPanel::chkFind_Click() {
    window::SettingsPanel& p = panel();
    if (!p.cmdRight[0].value()) p.cmdRight[0].setValue(true);
}

bool DiscPanel::searchPoll(QElapsedTimer& sinceShown) {
    if (sinceShown.hasExpired(kSearchProgressMs)) {
        showSearchProgress();
        sinceShown.restart();
    }
    QCoreApplication::processEvents();
    return m_state.searchAbort;
}

void DiscPanel::showSearchProgress() {
    // The text search moves the selection row by row; the title line and the lyric box follow
    // it at every poll, which is as often as the user can see them anyway.
    window::SettingsPanel& p = panel();
    p.lbTxtLyric->setText(trimSpaces(p.Grid->textMatrix(p.Grid->row(), kTitleLineColumn)));
    if (p.chkFind.value()) {
        m_shownText = lyricBoxText(m_lyricText, m_karaokeWords);
        p.txbLyric->setPlainText(m_shownText);
    }
}

void DiscPanel::cmdFind_Click() {
    window::SettingsPanel& p = panel();
    if (!p.cmdFind.value()) {
        m_state.searchAbort = true;
        p.cmdFind.setCaption(QString::fromUtf8(sources::kFindCaption));
        return;
    }
    if (m_state.busy) return;
    grid::SongGrid& g = *p.Grid;
    const int start = g.row();
    const QString pattern = searchKey(p.txtFind->text());
    if (pattern.isEmpty()) {
        p.cmdFind.setValue(false);
        return;
    }
    m_state.busy = true;
    m_state.searchAbort = false;
    p.cmdFind.setCaption(QString::fromUtf8(sources::kAbortFindCaption));

    // Grid rows 1..last are the walk's entries 0..last-1; with no row chosen every row is
    // tested once from the top.
    const int count = std::max(g.rows() - 1, 0);
    QElapsedTimer sinceShown;
    sinceShown.start();
    const auto pollAborted = [&] { return searchPoll(sinceShown); };
    files::SearchResult result;
    if (p.chkFind.value()) {
        // One image for the whole walk; a disc that cannot be opened gives empty texts.
        std::optional<DiscImage> image;
        try {
            image.emplace(fs::path(m_state.discImagePath));
        } catch (const FileError& error) {
            qCInfo(logDisc) << "text search without the disc image:" << error.what();
        }
        // The selection walks row by row; the start row's mark goes as it would on leaving it,
        // and the finish marks the row where the walk ends.
        if (start != 0) colourRow(start, false);
        m_gridGuard = 1;
        result = files::searchFileList(
            count, start - 1,
            [&](int i) {
                g.setRow(i + 1);
                m_lyricText = panelTextOf(i + 1, image ? &*image : nullptr);
                m_karaokeWords = false;
                return searchKey(fromCp1251(m_lyricText)).contains(pattern);
            },
            pollAborted);
        m_gridGuard = 0;
        if (result.outcome == files::SearchOutcome::NotFound) {
            tell(QString::fromUtf8(sources::kSongNotFound));
        }
    } else {
        result = files::searchFileList(
            count, start - 1,
            [&](int i) {
                if (!searchKey(g.textMatrix(i + 1, kTitleLineColumn)).contains(pattern)) {
                    return false;
                }
                g.setRow(i + 1);
                return true;
            },
            pollAborted);
        if (result.outcome == files::SearchOutcome::NotFound) {
            tell(QString::fromUtf8(sources::kSongNotFound));
            m_state.busy = false;
            p.cmdFind.setValue(false);
            return;
        }
    }
    searchFinish();
}

void DiscPanel::searchFinish() {
    window::SettingsPanel& p = panel();
    grid::SongGrid& g = *p.Grid;
    p.cmdFind.setValue(false);
    // The found row second from the top (row 1 stays on top).
    g.setTopRow(1);
    g.setTopRow(std::max(1, g.row() - 1));
    m_state.settings.lastDiscRow = g.row();
    highlight(g.row());
    m_state.searchAbort = false;
    m_state.busy = false;
    saveSettings();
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

void DiscPanel::showLyricText(std::string text) {
    m_lyricText = std::move(text);
    m_karaokeWords = false;
    m_shownText = lyricBoxText(m_lyricText);
    panel().txbLyric->setPlainText(m_shownText);
}

void DiscPanel::showKaraokeLyricText(std::string utf8) {
    m_lyricText = std::move(utf8);
    m_karaokeWords = true;
    m_shownText = lyricBoxText(m_lyricText, true);
    panel().txbLyric->setPlainText(m_shownText);
}

void DiscPanel::cmdSaveLyric_Click() {
    window::SettingsPanel& p = panel();
    const QString boxText = p.txbLyric->toPlainText();
    // The text as built unless the user edited it; edited lines end in CR LF as in the box.
    std::string text = m_lyricText;
    if (boxText != m_shownText) {
        QString edited = boxText;
        edited.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        text = m_karaokeWords ? edited.toStdString() : toCp1251(edited);
    }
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
        if (m_karaokeWords) {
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
