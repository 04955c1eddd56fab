// The disc panel's song grid: its rows as song records, the load of a list, the highlight and
// the remembered row of each list position.
#include "player/disc/ui/disc_panel.h"

#include <QLabel>
#include <QTimer>

#include "platform/base/file_error.h"
#include "platform/grid/song_grid.h"
#include "player/disc/song_index.h"
#include "player/disc/ui/disc_panel_text.h"
#include "player/settings/cp1251.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"
#include "player/window/window_log.h"

namespace melodrix::disc {

namespace fs = std::filesystem;
using namespace panel_text;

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

}  // namespace melodrix::disc
