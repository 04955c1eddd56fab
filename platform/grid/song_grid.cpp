/*
 * Draws a scrollable table of text cells whose row 0 is a fixed header and whose other rows scroll
 * beneath it. Texts are stored for all cells, while styles and row heights are stored just where
 * they differ from the defaults. The vertical scroll bar counts rows and the horizontal one
 * pixels; m_topRow mirrors the vertical value. Changes of size go through updateScrollBars, and
 * visible changes through scheduleRepaint, whose pending flag paintEvent clears. Mouse, keys and
 * program all move the current cell through moveCurrent, which raises LeaveCell before the move
 * and SelChange after it.
 */
#include "platform/grid/song_grid.h"
#include "platform/base/bgr_colour.h"

#include <algorithm>
#include <cmath>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace melodrix::grid {

namespace {

constexpr BgrColor kDefaultBack = 0x00201810;  // deep blue-black, the panel's list colour
constexpr BgrColor kDefaultFore = 0x00E8E0D8;
// These two are QRgb values with the alpha byte first, so they are turned into colours by
// QColor::fromRgba and not by colourFromBgr.
constexpr QRgb kLineColor = 0xFF2E3440;
constexpr QRgb kFocusColor = 0xFF7FA8D8;
constexpr int kCellPadding = 3;

// Codes 0 to 8 run down the vertical positions within each horizontal one. Code 7 gives 7 / 3 = 2,
// right, and 7 % 3 = 1, centred vertically. Other codes mean left and centred vertically.
Qt::Alignment alignmentFor(int code) {
    if (code < 0 || code > 8) {
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
    static constexpr Qt::AlignmentFlag kHorizontal[] = {Qt::AlignLeft, Qt::AlignHCenter,
                                                        Qt::AlignRight};
    static constexpr Qt::AlignmentFlag kVertical[] = {Qt::AlignTop, Qt::AlignVCenter,
                                                      Qt::AlignBottom};
    return kHorizontal[code / 3] | kVertical[code % 3];
}

}  // namespace

// A twip is 1/1440 inch, so 15 of them make one pixel at 96 pixels per inch. 1000 twips give
// 66.67, rounded to 67.
int twipsToPixels(int twips) {
    return static_cast<int>(std::nearbyint(static_cast<double>(twips) / 15.0));
}

SongGrid::SongGrid(QWidget* parent)
    : QAbstractScrollArea(parent), m_backColor(kDefaultBack), m_foreColor(kDefaultFore) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(1);
    // Must be set before setCols and setRows, because both measure rows through updateScrollBars.
    m_defaultRowHeight = fontMetrics().height() + 4;
    setCols(2);
    setRows(2);
    // Assigned directly, so the grid starts on the first row below the header without raising
    // LeaveCell or SelChange.
    m_row = 1;
}

// Packs the row into the high and the column into the low 32 bits: row 3, column 2 gives
// 0x0000000300000002. Setting the row or column count takes the key apart again, so the layout
// must stay the same in all three places.
std::uint64_t SongGrid::cellKey(int row, int col) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
           static_cast<std::uint32_t>(col);
}

void SongGrid::setRows(int count) {
    // The header row cannot be removed; maxTopRow, moveCurrent and the painting count on at least
    // one row.
    count = std::max(count, 1);
    const int old = rows();
    m_cells.resize(static_cast<std::size_t>(count));
    for (int r = old; r < count; ++r) {
        m_cells[static_cast<std::size_t>(r)].resize(static_cast<std::size_t>(m_cols));
    }
    // Styles and heights live outside m_cells, so they are removed here; otherwise rows added
    // later would inherit them.
    if (count < old) {
        std::erase_if(m_styles, [count](const auto& entry) {
            return static_cast<int>(entry.first >> 32) >= count;
        });
        std::erase_if(m_rowHeights, [count](const auto& entry) { return entry.first >= count; });
    }
    // The current row is pulled back silently, without LeaveCell or SelChange. With just the
    // header left it becomes 0.
    m_row = std::min(m_row, count - 1);
    updateScrollBars();
    scheduleRepaint();
}

void SongGrid::setCols(int count) {
    count = std::max(count, 1);
    const int old = m_cols;
    m_cols = count;
    for (auto& rowCells : m_cells) {
        rowCells.resize(static_cast<std::size_t>(count));
    }
    // New columns start at 64 pixels, not twips; columns that remain keep their width.
    m_colWidths.resize(static_cast<std::size_t>(count), 64);
    if (count < old) {
        std::erase_if(m_styles, [count](const auto& entry) {
            return static_cast<int>(entry.first & 0xFFFFFFFFu) >= count;
        });
    }
    m_col = std::min(m_col, count - 1);
    updateScrollBars();
    scheduleRepaint();
}

QString SongGrid::textMatrix(int row, int col) const {
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols) {
        return {};
    }
    return m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void SongGrid::setTextMatrix(int row, int col, const QString& text) {
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols) {
        return;
    }
    m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = text;
    scheduleRepaint();
}

void SongGrid::setColWidth(int col, int twips) {
    if (col < 0 || col >= m_cols) {
        return;
    }
    // A negative width becomes 0, which hides the column: painting, hit testing and the arrow keys
    // pass over it.
    m_colWidths[static_cast<std::size_t>(col)] = std::max(twipsToPixels(twips), 0);
    updateScrollBars();
    scheduleRepaint();
}

int SongGrid::colWidthPixels(int col) const {
    return col >= 0 && col < m_cols ? m_colWidths[static_cast<std::size_t>(col)] : 0;
}

void SongGrid::setRowHeight(int row, int twips) {
    if (row < 0 || row >= rows()) {
        return;
    }
    m_rowHeights[row] = std::max(twipsToPixels(twips), 0);
    updateScrollBars();
    scheduleRepaint();
}

int SongGrid::rowHeightPixels(int row) const {
    const auto found = m_rowHeights.find(row);
    return found == m_rowHeights.end() ? m_defaultRowHeight : found->second;
}

void SongGrid::setRow(int row) {
    if (row >= 0 && row < rows()) {
        // Raises the same signals as a user's move but does not scroll the row into view.
        moveCurrent(row, m_col, false);
    }
}

void SongGrid::setCol(int col) {
    if (col >= 0 && col < m_cols) {
        moveCurrent(m_row, col, false);
    }
}

void SongGrid::moveCurrent(int row, int col, bool byUser) {
    if (row == m_row && col == m_col) {
        return;
    }
    // Raised while m_row and m_col still name the old cell, so a handler can read or store what is
    // being left.
    emit LeaveCell();
    // A LeaveCell handler may have changed the grid; keep the move inside it.
    m_row = std::clamp(row, 0, rows() - 1);
    m_col = std::clamp(col, 0, m_cols - 1);
    if (byUser) {
        ensureVisible(m_row);
    }
    scheduleRepaint();
    emit SelChange();
}

const SongGrid::CellStyle* SongGrid::styleOf(int row, int col) const {
    const auto found = m_styles.find(cellKey(row, col));
    return found == m_styles.end() ? nullptr : &found->second;
}

// Creates the entry if the cell has none, so it belongs in setters; readers use styleOf, which
// leaves the map alone.
SongGrid::CellStyle& SongGrid::currentStyle() { return m_styles[cellKey(m_row, m_col)]; }

void SongGrid::setCellAlignment(int code) {
    currentStyle().alignment = code;
    scheduleRepaint();
}

int SongGrid::cellAlignment() const {
    const CellStyle* style = styleOf(m_row, m_col);
    return style ? style->alignment : kAlignGeneral;
}

void SongGrid::setCellBackColor(BgrColor color) {
    CellStyle& style = currentStyle();
    // The flag marks the colour as the cell's own. Cells without it follow later changes of the
    // grid's back colour.
    style.hasBack = true;
    style.back = color;
    scheduleRepaint();
}

void SongGrid::setCellForeColor(BgrColor color) {
    CellStyle& style = currentStyle();
    style.hasFore = true;
    style.fore = color;
    scheduleRepaint();
}

BgrColor SongGrid::cellBackColor() const {
    const CellStyle* style = styleOf(m_row, m_col);
    return style && style->hasBack ? style->back : m_backColor;
}

BgrColor SongGrid::cellForeColor() const {
    const CellStyle* style = styleOf(m_row, m_col);
    return style && style->hasFore ? style->fore : m_foreColor;
}

void SongGrid::setBackColor(BgrColor color) {
    m_backColor = color;
    scheduleRepaint();
}

void SongGrid::setForeColor(BgrColor color) {
    m_foreColor = color;
    scheduleRepaint();
}

int SongGrid::scrollAreaHeight() const {
    return std::max(viewport()->height() - rowHeightPixels(0), 0);
}

// Adds up row heights from the last row upwards until they overflow. With 100 pixels, rows of 20
// and last row 10, rows 10 to 6 use it up, row 5 overflows, and the result is 6.
int SongGrid::maxTopRow() const {
    // The highest top row that still fills the view down to the last row.
    const int available = scrollAreaHeight();
    int used = 0;
    int top = rows() - 1;
    while (top >= 1) {
        used += rowHeightPixels(top);
        if (used > available) {
            // If the last row alone is taller than the view, top + 1 lies past the end, so the
            // last row itself is returned.
            return std::min(top + 1, rows() - 1);
        }
        --top;
    }
    return 1;
}

void SongGrid::setTopRow(int row) {
    const int top = std::clamp(row, 1, std::max(maxTopRow(), 1));
    verticalScrollBar()->setValue(top);
    m_topRow = top;  // also when the scroll bar range is not set up yet (hidden widget)
    scheduleRepaint();
}

bool SongGrid::rowIsVisible(int row) const {
    if (row < 0 || row >= rows()) {
        return false;
    }
    if (row == 0) {
        return rowHeightPixels(0) > 0;
    }
    if (row < m_topRow) {
        return false;
    }
    // A row counts as visible only when it fits whole; one cut off at the bottom edge does not,
    // which makes ensureVisible scroll to it.
    const int available = scrollAreaHeight();
    int bottom = 0;
    for (int r = m_topRow; r <= row; ++r) {
        bottom += rowHeightPixels(r);
        if (bottom > available) {
            return false;
        }
    }
    return true;
}

void SongGrid::ensureVisible(int row) {
    if (row < 1 || rowIsVisible(row)) {
        return;
    }
    if (row < m_topRow) {
        setTopRow(row);
        return;
    }
    // Scroll down just far enough for the row to sit at the bottom edge.
    const int available = scrollAreaHeight();
    int used = 0;
    int top = row;
    // With 100 pixels, rows of 20 and target row 12, rows 12 to 8 fit, the loop stops at 7 and row
    // 8 becomes the top.
    while (top >= 1 && used + rowHeightPixels(top) <= available) {
        used += rowHeightPixels(top);
        --top;
    }
    // When the target is taller than the view the loop never runs, and the limit puts the row
    // itself at the top.
    setTopRow(std::min(top + 1, row));
}

void SongGrid::updateScrollBars() {
    QScrollBar* vertical = verticalScrollBar();
    // Depends on the row heights, the row count and the viewport height, so a change to any of
    // these has to come through here.
    const int maxTop = std::max(maxTopRow(), 1);
    const int visibleRows = std::max(scrollAreaHeight() / std::max(m_defaultRowHeight, 1), 1);
    vertical->setRange(1, maxTop);
    vertical->setPageStep(visibleRows);
    m_topRow = std::clamp(m_topRow, 1, maxTop);
    vertical->setValue(m_topRow);

    int totalWidth = 0;
    for (int width : m_colWidths) {
        totalWidth += width;
    }
    QScrollBar* horizontal = horizontalScrollBar();
    // The range is the part that does not fit: 500 pixels of columns in a 400 pixel view scroll
    // from 0 to 100.
    horizontal->setRange(0, std::max(totalWidth - viewport()->width(), 0));
    horizontal->setPageStep(std::max(viewport()->width(), 1));
}

void SongGrid::scheduleRepaint() {
    // Filling 30 000 rows cell by cell must not queue one repaint per cell.
    if (!m_repaintPending) {
        m_repaintPending = true;
        viewport()->update();
    }
}

void SongGrid::scrollContentsBy(int, int) {
    // The offsets passed in are ignored because the vertical bar moves in rows, not pixels; the
    // bar's value is the row to show first.
    m_topRow = verticalScrollBar()->value();
    scheduleRepaint();
}

void SongGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

std::pair<int, int> SongGrid::cellAt(const QPoint& pos) const {
    int row = -1;
    const int headerHeight = rowHeightPixels(0);
    // The header keeps its place while the rows scroll, so it is tested before the walk from
    // m_topRow. With a header and rows of 20 and top row 5, y = 45 falls in row 6.
    if (pos.y() < headerHeight) {
        row = 0;
    } else {
        int y = headerHeight;
        for (int r = m_topRow; r < rows() && y <= pos.y(); ++r) {
            const int height = rowHeightPixels(r);
            if (pos.y() < y + height) {
                row = r;
                break;
            }
            y += height;
        }
    }
    int col = -1;
    // Starts left of the view by the scrolled distance, in step with xOrigin in paintEvent.
    int x = -horizontalScrollBar()->value();
    for (int c = 0; c < m_cols; ++c) {
        const int width = m_colWidths[static_cast<std::size_t>(c)];
        if (width > 0 && pos.x() >= x && pos.x() < x + width) {
            col = c;
            break;
        }
        x += width;
    }
    // A point beside the columns hits no cell, so the row is dropped too, and callers need to test
    // just the row.
    if (col < 0) {
        row = -1;
    }
    return {row, col};
}

void SongGrid::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const auto [row, col] = cellAt(event->position().toPoint());
    // The header and the empty area take the focus but leave the current cell as it is.
    if (row >= 1 && event->button() == Qt::LeftButton) {
        moveCurrent(row, col, true);
    }
}

void SongGrid::mouseReleaseEvent(QMouseEvent* event) {
    // Raised for a left release anywhere, so a handler reads the current cell and cannot conclude
    // that it was the one clicked.
    if (event->button() == Qt::LeftButton) {
        emit Click();
    }
}

void SongGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto [row, col] = cellAt(event->position().toPoint());
    if (row >= 1 && event->button() == Qt::LeftButton) {
        emit DblClick();
    }
}

// Steps over hidden columns. With none left in that direction it returns the current column, which
// moveCurrent treats as no move.
int SongGrid::nextVisibleCol(int from, int step) const {
    for (int c = from + step; c >= 0 && c < m_cols; c += step) {
        if (m_colWidths[static_cast<std::size_t>(c)] > 0) {
            return c;
        }
    }
    return m_col;
}

void SongGrid::keyPressEvent(QKeyEvent* event) {
    if (rows() < 2) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int page = std::max(verticalScrollBar()->pageStep(), 1);
    const int last = rows() - 1;
    // The current row can be the header, after setRow(0) for example. Counting from row 1 keeps
    // the vertical keys among the rows below it.
    const int from = std::max(m_row, 1);
    int row = m_row;
    int col = m_col;
    switch (event->key()) {
        case Qt::Key_Up:
            row = std::max(from - 1, 1);
            break;
        case Qt::Key_Down:
            row = std::min(from + 1, last);
            break;
        case Qt::Key_PageUp:
            row = std::max(from - page, 1);
            break;
        case Qt::Key_PageDown:
            row = std::min(from + page, last);
            break;
        case Qt::Key_Home:
            row = 1;
            break;
        case Qt::Key_End:
            row = last;
            break;
        case Qt::Key_Left:
            col = nextVisibleCol(m_col, -1);
            break;
        case Qt::Key_Right:
            col = nextVisibleCol(m_col, 1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The keyboard's way to what a double click on the current song row does.
            if (m_row >= 1) {
                emit DblClick();
                return;
            }
            QAbstractScrollArea::keyPressEvent(event);
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    // Shared by all movement keys; the last argument makes the view follow the new row.
    moveCurrent(row, col, true);
}

void SongGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The frame around the current cell is drawn only with focus, so gaining and losing it both
    // need a repaint.
    scheduleRepaint();
}

void SongGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    scheduleRepaint();
}

void SongGrid::paintEvent(QPaintEvent*) {
    // Without this reset scheduleRepaint would take a repaint to be still queued and would not ask
    // for another.
    m_repaintPending = false;
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, colourFromBgr(m_backColor));
    const int xOrigin = -horizontalScrollBar()->value();

    auto paintRow = [&](int r, int y, int height) {
        int x = xOrigin;
        for (int c = 0; c < m_cols && x < area.width(); ++c) {
            const int width = m_colWidths[static_cast<std::size_t>(c)];
            // Hidden columns and those scrolled off to the left are not drawn, but x still
            // advances so that later columns land in the right place.
            if (width <= 0 || x + width <= 0) {
                x += width;
                continue;
            }
            const QRect cell(x, y, width, height);
            const CellStyle* style = styleOf(r, c);
            if (style && style->hasBack) {
                painter.fillRect(cell, colourFromBgr(style->back));
            }
            painter.setPen(colourFromBgr(style && style->hasFore ? style->fore : m_foreColor));
            const QRect textRect = cell.adjusted(kCellPadding, 0, -kCellPadding, 0);
            const QString text = m_cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            painter.drawText(
                textRect, alignmentFor(style ? style->alignment : kAlignGeneral),
                painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
            painter.setPen(QColor::fromRgba(kLineColor));
            // Each cell draws just its right and bottom edge, so neighbours share one line instead
            // of doubling it.
            painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
            painter.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
            if (r == m_row && c == m_col && hasFocus()) {
                painter.setPen(QColor::fromRgba(kFocusColor));
                // drawRect paints one pixel beyond the rectangle's width and height, so it is made
                // one smaller to keep the frame inside the cell.
                painter.drawRect(cell.adjusted(0, 0, -1, -1));
            }
            x += width;
        }
    };

    const int headerHeight = rowHeightPixels(0);
    int y = headerHeight;
    // Starts at the top row and stops at the lower edge, so the cost follows the rows in view and
    // not the size of the grid.
    for (int r = m_topRow; r < rows() && y < area.height(); ++r) {
        const int height = rowHeightPixels(r);
        if (height > 0) {
            paintRow(r, y, height);
        }
        y += height;
    }
    if (headerHeight > 0) {
        paintRow(0, 0, headerHeight);
    }
}

}  // namespace melodrix::grid
