/*
 * Checks the song grid and the file and folder lists as real Qt widgets, driven by their own
 * setters and by simulated mouse and keys. Grid tests start from songGrid; where events matter, an
 * EventLog is attached after the starting move, so it holds just the steps under test. Grid moves
 * are logged with the row current at that moment, which proves that LeaveCell comes before the
 * move and SelChange after it. List tests count signals over temporary folders.
 */
#include "platform/grid/song_grid.h"

#include "platform/base/bgr_colour.h"
#include "platform/grid/folder_lists.h"
#include "tests/support/qt_test_app.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace melodrix::grid {
namespace {

QApplication& app() { return testApplication(); }

// Records the grid's events with the current row at the moment each was raised.
struct EventLog {
    std::vector<std::string> events;
    // The connections refer to this log and are not cut when it goes, so it must stay where it was
    // built and no grid event may come after it is destroyed.
    explicit EventLog(SongGrid& grid) {
        QObject::connect(&grid, &SongGrid::LeaveCell, [this, &grid] {
            events.push_back("LeaveCell@" + std::to_string(grid.row()));
        });
        QObject::connect(&grid, &SongGrid::SelChange, [this, &grid] {
            events.push_back("SelChange@" + std::to_string(grid.row()));
        });
        QObject::connect(&grid, &SongGrid::Click, [this] { events.push_back("Click"); });
        QObject::connect(&grid, &SongGrid::DblClick, [this] { events.push_back("DblClick"); });
    }
};

// The layout the main window gives the grid: 15 columns, two visible, a hidden header row.
std::unique_ptr<SongGrid> songGrid(int songs) {
    app();
    auto grid = std::make_unique<SongGrid>();
    grid->setCols(15);
    grid->setRows(songs + 1);
    // With no header height, song row 1 starts at the viewport's top, so the click test can work
    // out a row from y alone.
    grid->setRowHeight(0, 0);
    grid->setColWidth(0, 530);
    grid->setColWidth(1, 4700);
    for (int c = 2; c < 15; ++c) {
        grid->setColWidth(c, 0);
    }
    for (int r = 1; r <= songs; ++r) {
        grid->setTextMatrix(r, 0, QString::number(r));
        grid->setTextMatrix(r, 1, QStringLiteral("Песня %1").arg(r));
    }
    return grid;
}

TEST(SongGrid, RowCountDropsSongRowsKeepsHeaderAndHiddenColumnsKeepText) {
    auto grid = songGrid(3);
    grid->setTextMatrix(0, 1, QStringLiteral("Название, слова, музыка"));
    grid->setTextMatrix(2, 14, QStringLiteral("музыка: Иванов"));
    EXPECT_EQ(grid->colWidthPixels(14), 0);
    EXPECT_EQ(grid->textMatrix(2, 14), QStringLiteral("музыка: Иванов"));
    EXPECT_EQ(grid->colWidthPixels(0), 35);   // 530 twips
    EXPECT_EQ(grid->colWidthPixels(1), 313);  // 4700 twips
    EXPECT_EQ(grid->rowHeightPixels(0), 0);

    grid->setRow(2);
    grid->setCellBackColor(0x00FF0000);
    grid->setRows(1);
    EXPECT_EQ(grid->rows(), 1);
    EXPECT_EQ(grid->row(), 0);
    EXPECT_EQ(grid->textMatrix(0, 1), QStringLiteral("Название, слова, музыка"));
    // Growing again must bring back neither the old text nor the colour. The column is still 0, so
    // the row 2 read below is the very cell that was coloured.
    grid->setRows(4);
    EXPECT_EQ(grid->textMatrix(2, 14), QString());
    EXPECT_EQ(grid->textMatrix(3, 0), QString());
    grid->setRow(2);
    EXPECT_EQ(grid->cellBackColor(), grid->backColor());
    // Out of range reads and writes are harmless.
    grid->setTextMatrix(9, 0, QStringLiteral("x"));
    EXPECT_EQ(grid->textMatrix(9, 0), QString());
    EXPECT_EQ(grid->textMatrix(-1, 20), QString());
}

TEST(SongGrid, ProgramMovesRaiseLeaveCellThenSelChangeSynchronously) {
    auto grid = songGrid(10);
    grid->setRow(1);
    EventLog log(*grid);

    grid->setRow(5);
    EXPECT_EQ(log.events, (std::vector<std::string>{"LeaveCell@1", "SelChange@5"}));

    log.events.clear();
    grid->setRow(5);   // no move, no events
    grid->setRow(42);  // out of range, ignored
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(grid->row(), 5);

    // Only the column changes here, so both events report row 5.
    grid->setCol(1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"LeaveCell@5", "SelChange@5"}));
    EXPECT_EQ(grid->col(), 1);
}

TEST(SongGrid, CellColoursAndAlignmentStayWithTheirCell) {
    auto grid = songGrid(5);
    grid->setRow(3);
    for (int c : {0, 1}) {
        grid->setCol(c);
        grid->setCellBackColor(0x00800000);
        grid->setCellForeColor(0x0000FFFF);
    }
    grid->setRow(0);
    grid->setCol(1);
    grid->setCellAlignment(SongGrid::kAlignCenterCenter);

    // The column is still 1, so this is the cell just below a coloured one and must show the
    // defaults.
    grid->setRow(4);
    EXPECT_EQ(grid->cellBackColor(), grid->backColor());
    EXPECT_EQ(grid->cellForeColor(), grid->foreColor());
    EXPECT_EQ(grid->cellAlignment(), SongGrid::kAlignGeneral);
    grid->setRow(3);
    EXPECT_EQ(grid->cellBackColor(), 0x00800000u);
    EXPECT_EQ(grid->cellForeColor(), 0x0000FFFFu);
    grid->setCol(0);
    EXPECT_EQ(grid->cellBackColor(), 0x00800000u);
    grid->setRow(0);
    grid->setCol(1);
    EXPECT_EQ(grid->cellAlignment(), SongGrid::kAlignCenterCenter);

    // Blue sits above green and red in the stored form: 0x33 is blue, 0x66 green and 0x99 red, the
    // reverse of QColor's argument order.
    EXPECT_EQ(colourFromBgr(0x00336699), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(bgrFromColour(QColor(0x99, 0x66, 0x33)), 0x00336699u);
}

TEST(SongGrid, TopRowScrollsByRowsAndBoundsTheLastRow) {
    auto grid = songGrid(100);
    const int rowHeight = grid->rowHeightPixels(1);
    grid->resize(400, 10 * rowHeight + grid->horizontalScrollBar()->sizeHint().height());
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));

    // Whole rows that fit, measured once the window is up because the frame and scroll bars take
    // their share of the height. With nine, top row 50 shows rows 50 to 58 and 59 is out.
    const int shown = grid->viewport()->height() / rowHeight;
    grid->setTopRow(50);
    EXPECT_EQ(grid->topRow(), 50);
    EXPECT_FALSE(grid->rowIsVisible(49));
    EXPECT_TRUE(grid->rowIsVisible(50));
    EXPECT_TRUE(grid->rowIsVisible(50 + shown - 1));
    EXPECT_FALSE(grid->rowIsVisible(50 + shown));

    grid->setTopRow(1000);
    // With nine rows shown the limit is 100 - 9 + 1 = 92, which leaves rows 92 to 100 in view.
    EXPECT_EQ(grid->topRow(), 100 - shown + 1);
    EXPECT_TRUE(grid->rowIsVisible(100));
    grid->setTopRow(0);
    EXPECT_EQ(grid->topRow(), 1);
}

TEST(SongGrid, UserClicksAndKeysMoveTheCurrentRowWithEvents) {
    auto grid = songGrid(100);
    const int rowHeight = grid->rowHeightPixels(1);
    grid->resize(400, 10 * rowHeight);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    grid->setRow(1);
    EventLog log(*grid);

    // Third visible row, in the title column.
    const QPoint third(100, 2 * rowHeight + rowHeight / 2);
    // At 20 pixels a row y is 50, the middle of row 3 while row 1 is on top; x 100 lies past
    // column 0's 35 pixels and inside column 1, which ends at 348.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third);
    // Row and column change together, from 1 and 0 to 3 and 1, yet just one pair of events is
    // raised, and Click follows it.
    EXPECT_EQ(log.events, (std::vector<std::string>{"LeaveCell@1", "SelChange@3", "Click"}));
    EXPECT_EQ(grid->col(), 1);
    EXPECT_TRUE(grid->hasFocus());

    log.events.clear();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, third);
    // A simulated double click also contains plain presses and releases, so the test only looks
    // for DblClick among the events.
    EXPECT_NE(std::find(log.events.begin(), log.events.end(), "DblClick"), log.events.end());
    EXPECT_EQ(grid->row(), 3);

    log.events.clear();
    QTest::keyClick(grid.get(), Qt::Key_End);
    EXPECT_EQ(log.events, (std::vector<std::string>{"LeaveCell@3", "SelChange@100"}));
    EXPECT_TRUE(grid->rowIsVisible(100));  // the user's move scrolls to the row
    QTest::keyClick(grid.get(), Qt::Key_Home);
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(grid->topRow(), 1);
    QTest::keyClick(grid.get(), Qt::Key_Up);  // already on the first song row
    EXPECT_EQ(grid->row(), 1);
    // Hidden columns are skipped by the arrow keys.
    QTest::keyClick(grid.get(), Qt::Key_Right);
    // The click already made column 1 current, and columns 2 to 14 have no width, so Right has
    // nowhere to go.
    EXPECT_EQ(grid->col(), 1);

    // Enter, either key, plays the chosen song as a double click does.
    log.events.clear();
    QTest::keyClick(grid.get(), Qt::Key_Return);
    QTest::keyClick(grid.get(), Qt::Key_Enter);
    EXPECT_EQ(log.events, (std::vector<std::string>{"DblClick", "DblClick"}));
    EXPECT_EQ(grid->row(), 1);
}

TEST(SongGrid, FillsAFullDiscIndex) {
    auto grid = songGrid(32766);
    EXPECT_EQ(grid->rows(), 32767);
    EXPECT_EQ(grid->textMatrix(32766, 1), QStringLiteral("Песня 32766"));
    grid->setRow(32766);
    EXPECT_EQ(grid->row(), 32766);
}

}  // namespace
}  // namespace melodrix::grid

namespace melodrix::grid {
namespace {

// The arrow keys move the file list's selection and raise Click, as a mouse click does.
TEST(FileList, TheKeyboardChoosesAsAClickDoes) {
    testApplication();
    QTemporaryDir folder;
    for (const char* name : {"a.kar", "b.kar", "c.kar"}) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    FileList list;
    list.setPattern(QStringLiteral("*.kar"));
    ASSERT_TRUE(list.setPath(folder.path()));
    // Chosen before the counter is connected, so that clicks counts the key presses alone.
    list.setCurrentRow(0);
    int clicks = 0;
    QObject::connect(&list, &FileList::Click, [&] { ++clicks; });
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_Up);  // already at the top: nothing changes, no Click
    EXPECT_EQ(clicks, 2);

    // Enter on the chosen file is the double click that plays it.
    int doubleClicks = 0;
    QObject::connect(&list, &FileList::DblClick, [&] { ++doubleClicks; });
    QTest::keyClick(&list, Qt::Key_Return);
    QTest::keyClick(&list, Qt::Key_Enter);
    EXPECT_EQ(doubleClicks, 2);
    EXPECT_EQ(clicks, 2);
}

// Enter opens the chosen folder as a double click does; on the open folder it is left to the
// window, whose default button it is.
TEST(FolderList, EnterOpensTheChosenFolderOrGoesToTheWindow) {
    testApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("songs")));
    FolderList list;
    ASSERT_TRUE(list.setPath(folder.path()));
    int changes = 0;
    QObject::connect(&list, &FolderList::Change, [&] { ++changes; });
    // The event is built by hand because its accepted flag must be read after delivery, which
    // QTest::keyClick does not offer. A key event starts out accepted, so false means the list
    // ignored it.
    const auto pressEnter = [&list] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&list, &enter);
        return enter.isAccepted();
    };
    EXPECT_FALSE(pressEnter()) << "Enter on the open folder was kept from the window";
    EXPECT_EQ(changes, 0);
    // Moves from the open folder to songs. The final count of one shows that choosing and opening
    // together raise a single Change.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_TRUE(pressEnter());
    EXPECT_EQ(list.path(), QDir(folder.path()).filePath(QStringLiteral("songs")));
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace melodrix::grid
