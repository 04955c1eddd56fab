// The disc panel's play lists: their names, the choice of one, adding and deleting songs, the
// disc each list was made for, and the disc side of the source switch.
#include "player/disc/ui/disc_panel.h"

#include <algorithm>
#include <system_error>

#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include "platform/base/file_error.h"
#include "platform/grid/song_grid.h"
#include "player/disc/disc_image.h"
#include "player/disc/song_index.h"
#include "player/disc/ui/disc_panel_text.h"
#include "player/settings/cp1251.h"
#include "player/settings/exact_text.h"
#include "player/settings/record_file.h"
#include "player/sources/source_texts.h"
#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"
#include "player/window/window_log.h"

namespace melodrix::disc {

namespace fs = std::filesystem;
using namespace panel_text;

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

}  // namespace melodrix::disc
