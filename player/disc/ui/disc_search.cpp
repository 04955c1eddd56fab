// The disc panel's search: by title or by the words of the songs in the list shown.
#include "player/disc/ui/disc_panel.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/base/file_error.h"
#include "platform/grid/song_grid.h"
#include "player/disc/disc_image.h"
#include "player/disc/ui/disc_panel_text.h"
#include "player/files/file_search.h"
#include "player/settings/cp1251.h"
#include "player/sources/search_run.h"
#include "player/sources/source_texts.h"
#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"
#include "player/window/window_log.h"

namespace melodrix::disc {

namespace fs = std::filesystem;
using namespace panel_text;

QString searchKey(const QString& text) { return trimSpaces(text).toUpper(); }

// --- Search ------------------------------------------------------------------------------------

void DiscPanel::chkFind_Click() {
    window::SettingsPanel& p = panel();
    if (!p.cmdRight[0].value()) p.cmdRight[0].setValue(true);
}

void DiscPanel::showSearchProgress() {
    // The text search moves the selection row by row; the title line and the lyric box follow
    // it at every poll, which is as often as the user can see them anyway.
    window::SettingsPanel& p = panel();
    p.lbTxtLyric->setText(trimSpaces(p.Grid->textMatrix(p.Grid->row(), kTitleLineColumn)));
    if (p.chkFind.value()) {
        m_lyricBox.showKept();
    }
}

void DiscPanel::cmdFind_Click() {
    window::SettingsPanel& p = panel();
    if (!p.cmdFind.value()) {
        sources::SearchRun::askToStop(m_state, p.cmdFind);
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
    sources::SearchRun run(m_state, p.cmdFind, [this] { showSearchProgress(); });

    // Grid rows 1..last are the walk's entries 0..last-1; with no row chosen every row is
    // tested once from the top.
    const int count = std::max(g.rows() - 1, 0);
    const auto pollAborted = [&] { return run.pollAborted(); };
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
                m_lyricBox.keepDiscText(panelTextOf(i + 1, image ? &*image : nullptr));
                return searchKey(fromCp1251(m_lyricBox.text())).contains(pattern);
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
            run.finish();
            p.cmdFind.setValue(false);
            return;
        }
    }
    searchFinish(run);
}

void DiscPanel::searchFinish(sources::SearchRun& run) {
    window::SettingsPanel& p = panel();
    grid::SongGrid& g = *p.Grid;
    p.cmdFind.setValue(false);
    // The found row second from the top (row 1 stays on top).
    g.setTopRow(1);
    g.setTopRow(std::max(1, g.row() - 1));
    m_state.settings.lastDiscRow = g.row();
    highlight(g.row());
    run.finish();
    saveSettings();
}

}  // namespace melodrix::disc
