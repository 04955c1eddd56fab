// The song grid: a table of text cells with a fixed header row 0, hidden zero-width columns that
// keep their text, per-cell colours, a current cell and a scroll position counted in rows.
// It raises LeaveCell and SelChange synchronously for every move of the current cell, whether
// the user or the program makes it; callers that move it themselves guard their own handlers.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <QAbstractScrollArea>
#include <QString>

namespace melodrix::grid {

// Colours as the program stores them: 0x00BBGGRR.
using BgrColor = std::uint32_t;

// 15 twips are one pixel; halves go to the even neighbour.
int twipsToPixels(int twips);

class SongGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Cell alignment codes: column (left, centre, right) * 3 + row (top, centre, bottom);
    // kAlignGeneral is left for text.
    static constexpr int kAlignCenterCenter = 4;
    static constexpr int kAlignGeneral = 9;

    explicit SongGrid(QWidget* parent = nullptr);

    // Row count including the header row 0; at least 1. Growing adds empty rows with default
    // colours; shrinking drops the rows past the end with their colours. A current row or top
    // row past the new end is moved back without events.
    int rows() const { return static_cast<int>(m_cells.size()); }
    void setRows(int count);
    int cols() const { return m_cols; }
    void setCols(int count);  // at least 1

    // Text of a cell; out-of-range reads give "" and writes are ignored.
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);

    // Column width in twips; 0 hides the column, its cells keep their text.
    void setColWidth(int col, int twips);
    int colWidthPixels(int col) const;
    // Row height in twips; 0 hides the row.
    void setRowHeight(int row, int twips);
    int rowHeightPixels(int row) const;

    // The current cell. Setting row or column to a new value raises LeaveCell (the old cell
    // still current), then SelChange (the new one current), before returning. Setting the value
    // it already has does nothing. Program moves do not scroll.
    int row() const { return m_row; }
    void setRow(int row);
    int col() const { return m_col; }
    void setCol(int col);

    // Alignment and colours of the current cell; they stay with the cell until set again.
    void setCellAlignment(int code);
    int cellAlignment() const;
    void setCellBackColor(BgrColor color);
    void setCellForeColor(BgrColor color);
    BgrColor cellBackColor() const;
    BgrColor cellForeColor() const;

    // The colours of a cell that has none of its own.
    BgrColor backColor() const { return m_backColor; }
    BgrColor foreColor() const { return m_foreColor; }
    void setBackColor(BgrColor color);
    void setForeColor(BgrColor color);

    // First scrolling row shown (at least 1 when there are song rows). Setting it scrolls as far
    // as the rows allow: the last row never leaves the bottom edge.
    int topRow() const { return m_topRow; }
    void setTopRow(int row);
    // True when the whole row lies inside the visible part of the grid.
    bool rowIsVisible(int row) const;

signals:
    void Click();
    void DblClick();
    void LeaveCell();
    void SelChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct CellStyle {
        bool hasBack = false;
        bool hasFore = false;
        BgrColor back = 0;
        BgrColor fore = 0;
        int alignment = kAlignGeneral;
    };

    static std::uint64_t cellKey(int row, int col);
    const CellStyle* styleOf(int row, int col) const;
    CellStyle& currentStyle();
    void moveCurrent(int row, int col, bool byUser);
    int maxTopRow() const;
    int scrollAreaHeight() const;  // viewport height below the header row
    void updateScrollBars();
    void scheduleRepaint();
    // The cell under a viewport point; row -1 when none.
    std::pair<int, int> cellAt(const QPoint& pos) const;
    void ensureVisible(int row);
    int nextVisibleCol(int from, int step) const;

    std::vector<std::vector<QString>> m_cells;
    int m_cols = 0;
    std::vector<int> m_colWidths;               // pixels
    std::unordered_map<int, int> m_rowHeights;  // pixels, only rows not at the default
    std::unordered_map<std::uint64_t, CellStyle> m_styles;
    int m_defaultRowHeight = 20;
    int m_row = 0;
    int m_col = 0;
    int m_topRow = 1;
    BgrColor m_backColor;
    BgrColor m_foreColor;
    bool m_repaintPending = false;
};

}  // namespace melodrix::grid
