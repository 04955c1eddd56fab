/*
 * Builds the settings panel from controls placed at fixed pixel positions, and looks after the
 * keyboard focus when the panel is hidden and shown again. The constructor sets the font and
 * style, makes the title and the buttons around the edge, then fills the left, centre and right
 * columns and finally links the tab order across them. Several frames share the same rectangle in
 * each column, so the order of creation decides which one covers the others, and some are hidden
 * at once. hideEvent remembers the focused widget, and showEvent uses it to choose where the focus
 * goes. Each widget is created with a parent, which owns it.
 */
#include "player/window/settings_panel.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>

#include "platform/base/bgr_colour.h"
#include "platform/grid/folder_lists.h"
#include "platform/grid/song_grid.h"
#include "player/window/decor.h"

namespace melodrix::window {

namespace {

// Places inside frmParam, pixels.
const QRect kLeftColumn(10, 72, 194, 404);
// The centre starts 28 pixels above the side columns, whose tops leave room for the buttons at y
// 44. All three end at y 476: 44 + 432 and 72 + 404.
const QRect kCentre(212, 44, 372, 432);
const QRect kRightColumn(592, 72, 191, 404);

// Puts red in the lowest byte and blue in the third, so rgb(255, 128, 0) gives 0x0080FF. The parts
// are not masked, so each must lie between 0 and 255 or it spills into its neighbour.
constexpr std::uint32_t rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << 16);
}

// The label belongs to its parent, so a caller that only needs the text on the panel may drop the
// returned pointer.
QLabel* label(QWidget* parent, const QString& text, const QRect& place,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(place);
    l->setAlignment(alignment);
    return l;
}

// Places a created control at (x, y) with its caption and tooltip.
template <typename Handle>
Handle placeControl(Handle handle, int x, int y, const QString& caption, const QString& toolTip) {
    handle.setCaption(caption);
    if (!toolTip.isEmpty()) {
        handle.widget()->setToolTip(toolTip);
    }
    // Only the position is set here; the size stays as the create function and the caption left
    // it.
    handle.widget()->move(x, y);
    return handle;
}

ButtonHandle pushButton(QWidget* parent, int x, int y, const QString& caption,
                        const QString& toolTip = {}) {
    return placeControl(createPushButton(parent), x, y, caption, toolTip);
}

// Check boxes of the panel keep their state (toggle form); the arrow buttons are push boxes.
CheckBoxHandle checkBox(QWidget* parent, int x, int y, const QString& caption, bool toggle,
                        const QString& toolTip = {}) {
    CheckBoxHandle handle = placeControl(createCheckBox(parent), x, y, caption, toolTip);
    handle.setRadio(toggle);
    return handle;
}

// A two-picture switch with the names of its two modes on either side above it.
ButtonHandle modeSwitch(QWidget* parent, int y, const QString& offName, const QString& onName,
                        const QString& toolTip = {}) {
    // Both names fit the column side by side only in the smaller type.
    for (QLabel* name :
         {label(parent, offName, QRect(8, y, 89, 15)),
          label(parent, onName, QRect(97, y, 89, 15), Qt::AlignRight | Qt::AlignVCenter)}) {
        name->setStyleSheet(QStringLiteral("font-size: 10px;"));
    }
    // The names take 15 pixels from y and the switch starts 17 below y: with y = 8 the names end
    // at 23 and the switch begins at 25.
    ButtonHandle handle = placeControl(createSwitch(parent), 62, y + 17, QString(), toolTip);
    handle.setRadio(true);
    // The switch has no caption of its own: it is read as the two names beside it.
    handle.widget()->setAccessibleName(offName + QStringLiteral(" / ") + onName);
    return handle;
}

// Returns the widget with its own type, so a control can be created, placed and stored in one
// expression. It needs its parent beforehand: the place counts from the parent's corner, and a
// later setParent would move it to (0, 0).
template <typename T>
T* placed(T* widget, const QRect& place) {
    widget->setGeometry(place);
    return widget;
}

// Groups controls so that one show or hide covers them all. Their places count from its corner: y
// 4 inside a container at y 52 is y 56 in the frame.
QWidget* container(QWidget* parent, const QRect& place) {
    auto* w = new QWidget(parent);
    w->setGeometry(place);
    return w;
}

// A colour of the palette: a click chooses it; from the keyboard Space or Enter.
class ColourBox : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // A held key sends repeated presses; only the first one clicks.
            if (!event->isAutoRepeat()) {
                click();
            }
            // The event stays accepted, repeated or not, so Enter does not travel on to the
            // parent.
            return;
        }
        // Space is handled by the base class, which presses the button on key down and clicks it
        // on release.
        QToolButton::keyPressEvent(event);
    }
};

QLabel* blackBox(QWidget* parent, const QRect& place) {
    auto* box = placed(new QLabel(parent), place);
    // A style sheet without a selector also reaches the child widgets, so labels placed on such a
    // box must reset the background and the border themselves.
    box->setStyleSheet(QStringLiteral("background: #000000; border: 1px solid #4A5870;"));
    box->setAlignment(Qt::AlignCenter);
    return box;
}

}  // namespace

PanelFrame::PanelFrame(QWidget* parent, const QRect& place, bool opaque, const QString& title)
    : QWidget(parent), m_opaque(opaque), m_title(title) {
    setGeometry(place);
}

void PanelFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A frame that is not opaque, such as the size group in frmSetPic, skips this fill, and the
    // inset is drawn straight over what its parent painted.
    if (m_opaque) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(decor::kInsetFill);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    // With a title the inset starts 6 pixels lower, which leaves a strip above its edge: a frame
    // 180 high gets an inset 174 high.
    decor::paintInset(painter, rect().adjusted(0, m_title.isEmpty() ? 0 : 6, 0, 0), m_title);
}

// The table is built at the first call and lives to the end of the program, so the reference stays
// valid. Its order is the order on screen: entry i becomes Picture_Color[i], eight to a row.
const std::array<std::uint32_t, 48>& SettingsPanel::paletteColors() {
    static const std::array<std::uint32_t, 48> kColors = {
        rgb(255, 255, 255), rgb(255, 192, 192), rgb(255, 224, 192), rgb(255, 255, 192),
        rgb(192, 255, 192), rgb(192, 255, 255), rgb(192, 192, 255), rgb(255, 192, 255),
        rgb(224, 224, 224), rgb(255, 128, 128), rgb(255, 192, 128), rgb(255, 255, 128),
        rgb(128, 255, 128), rgb(128, 255, 255), rgb(128, 128, 255), rgb(255, 128, 255),
        rgb(192, 192, 192), rgb(255, 0, 0),     rgb(255, 128, 0),   rgb(255, 255, 0),
        rgb(0, 255, 0),     rgb(0, 255, 255),   rgb(0, 0, 255),     rgb(255, 0, 255),
        rgb(128, 128, 128), rgb(192, 0, 0),     rgb(192, 64, 0),    rgb(192, 192, 0),
        rgb(0, 192, 0),     rgb(0, 192, 192),   rgb(0, 0, 192),     rgb(192, 0, 192),
        rgb(64, 64, 64),    rgb(128, 0, 0),     rgb(128, 64, 0),    rgb(128, 128, 0),
        rgb(0, 128, 0),     rgb(0, 128, 128),   rgb(0, 0, 128),     rgb(128, 0, 128),
        rgb(0, 0, 0),       rgb(64, 0, 0),      rgb(128, 64, 64),   rgb(64, 64, 0),
        rgb(0, 64, 0),      rgb(0, 64, 64),     rgb(0, 0, 64),      rgb(64, 0, 64)};
    return kColors;
}

SettingsPanel::SettingsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmParam"));
    setGeometry(0, 0, kWidth, kHeight);
    // The main window's font becomes the lyric font; the panel keeps its own.
    QFont panelFont(QStringLiteral("DejaVu Sans"));
    // A size in pixels, not points, keeps the text in proportion to the pixel-placed controls
    // whatever the screen's DPI.
    panelFont.setPixelSize(11);
    setFont(panelFont);
    setStyleSheet(decor::listStyleSheet());

    lbTxtLyric = label(this, QString(), QRect(120, 10, 553, 24), Qt::AlignCenter);
    lbTxtLyric->setObjectName(QStringLiteral("lbTxtLyric"));
    lbTxtLyric->setToolTip(QStringLiteral("Название песни, музыка, слова"));
    lbTxtLyric->setStyleSheet(
        QStringLiteral("color: #F2C94C; font-size: 14px; font-weight: bold;"));

    cmdLeft[0] = pushButton(this, 14, 44, QStringLiteral("All Play Lists"),
                            QStringLiteral("Выбор песен (плей-листов)"));
    cmdLeft[1] =
        pushButton(this, 112, 44, QStringLiteral("Display"), QStringLiteral("Настройка экрана"));
    cmdRight[0] = pushButton(this, 596, 44, QStringLiteral("Words Songs"),
                             QStringLiteral("Промотр текста песни"));
    cmdRight[1] = pushButton(this, 700, 44, QStringLiteral("Edit Play List"),
                             QStringLiteral("Редактирование плей-листа"));
    // The loop runs over pointers to the two arrays, so it changes the members themselves and not
    // copies. About and Control are made afterwards and do not get the radio setting.
    for (auto* buttons : {&cmdLeft, &cmdRight}) {
        for (ButtonHandle& button : *buttons) {
            button.setRadio(true);
        }
    }
    cmdAbout = pushButton(this, 14, 490, QStringLiteral("About"), QStringLiteral("О программе"));
    cmdControl = pushButton(this, 112, 490, QStringLiteral("Control"),
                            QStringLiteral("Управление / Помощь"));

    buildLeftColumn();
    buildCentre();
    buildRightColumn();
    // Must come after the three builders, because it links and names widgets from all the columns.
    arrangeKeyboardOrder();
}

void SettingsPanel::arrangeKeyboardOrder() {
    // The creation order reads the top row, then the columns from left to right, top to
    // bottom, except for these: the text style's last check box lies under the palette, and
    // About and Control form the bottom row.
    setTabOrder(Picture_Color.back(), chSymbFull.widget());
    // setTabOrder moves its second widget to just behind the first, so the chain is set front to
    // back: the 3x3 size box, then About, then Control.
    setTabOrder(chSize.back().widget(), cmdAbout.widget());
    setTabOrder(cmdAbout.widget(), cmdControl.widget());
    // The headings beside the lists and the combo box are separate labels, not tied to them as
    // buddies, so a screen reader needs these names. showEvent leaves a name that is already set
    // alone.
    lstPLKar->setAccessibleName(QStringLiteral("Плей-листы файлов"));
    lstPLEdit->setAccessibleName(QStringLiteral("Плей-листы диска"));
    cmbRowText->setAccessibleName(QStringLiteral("Строк"));
    Grid->setAccessibleName(QStringLiteral("Название, слова, музыка"));
}

void SettingsPanel::focusSongList() {
    // isVisibleTo answers for the frame as if the panel itself were shown, so the choice is also
    // right while the panel is hidden, when isVisible would be false. If both song frames are on,
    // the file list wins, as its frame lies on top.
    const bool karaokeFiles = frmInfo[0]->isVisibleTo(this);
    QWidget* list = karaokeFiles ? static_cast<QWidget*>(File1) : static_cast<QWidget*>(Grid);
    list->setFocus(Qt::OtherFocusReason);
}

// The remembered widget may be null or lie outside this panel, since the window's focus can be
// anywhere; showEvent checks for both before using it.
void SettingsPanel::hideEvent(QHideEvent* event) {
    // Sent before the focus leaves the hidden panel.
    m_focusBeforeHide = window()->focusWidget();
    QWidget::hideEvent(event);
}

void SettingsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The panels give some tool tips after the build: a control without a name of its own is
    // read by its tool tip.
    for (QWidget* child : findChildren<QWidget*>()) {
        // Runs at each show but names a control only once: the colour boxes keep their colour
        // codes, and a name taken from a tool tip does not follow a later change of that tip.
        if (child->focusPolicy() != Qt::NoFocus && child->accessibleName().isEmpty() &&
            !child->toolTip().isEmpty()) {
            child->setAccessibleName(child->toolTip());
        }
    }
    const QWidget* focus = window()->focusWidget();
    // A focus already on a visible control of the panel is left where it is. A control whose own
    // frame has been hidden does not count.
    if (focus != nullptr && isAncestorOf(focus) && focus->isVisible()) {
        return;
    }
    QWidget* before = m_focusBeforeHide;
    // The song frames are treated apart: if the focus was on Play or another control there, it
    // returns to the song list, and to the list of the source that is shown now.
    const bool songSide =
        before != nullptr && (frmInfo[0]->isAncestorOf(before) || frmInfo[1]->isAncestorOf(before));
    // A remembered widget that is null, outside the panel or in a hidden frame cannot usefully
    // take the focus, so those cases fall back to the song list too.
    if (before != nullptr && isAncestorOf(before) && before->isVisible() && !songSide) {
        before->setFocus(Qt::OtherFocusReason);
    } else {
        focusSongList();
    }
}

void SettingsPanel::buildLeftColumn() {
    // frmL[0] and frmL[1] fill the same rectangle. The second is made later and covers the first
    // while both are shown.
    frmL[0] = new PanelFrame(this, kLeftColumn, true);
    cmdFixSource =
        modeSwitch(frmL[0], 8, QStringLiteral("LG disk karaoke"), QStringLiteral("Karaoke - файл"),
                   QStringLiteral("Выбор источника: LG karaoke disk / Другой"));

    frmSource[0] = container(frmL[0], QRect(0, 52, 194, 352));
    Drive1 = placed(new grid::DriveList(frmSource[0]), QRect(8, 4, 178, 22));
    Dir1 = placed(new grid::FolderList(frmSource[0]), QRect(8, 30, 178, 210));
    Check4 = checkBox(frmSource[0], 8, 248, QString(), false,
                      QStringLiteral("Вернуться к предыдущему выбору"));
    // Check4 has an empty caption; this label shows its arrow just to the right of it.
    Label8 = label(frmSource[0], QStringLiteral("<-"), QRect(30, 248, 30, 19));
    Check3 = checkBox(frmSource[0], 150, 248, QStringLiteral("->"), false,
                      QStringLiteral("Выбор списка плей-листов какаоке файлов"));
    txtFindKar = placed(new QLineEdit(frmSource[0]), QRect(8, 276, 178, 22));
    chkFindKar = checkBox(frmSource[0], 8, 310, QStringLiteral("по тексту"), true);
    cmdFindKar = pushButton(frmSource[0], 107, 308, QStringLiteral("Find Lyric"));

    // The second source page lies exactly over the first. Its search field, check box and button
    // repeat the first page's places (y 276, 310 and 308), so they stay put when the pages are
    // switched.
    frmSource[1] = container(frmL[0], QRect(0, 52, 194, 352));
    lstPlayList = placed(new QListWidget(frmSource[1]), QRect(8, 4, 178, 264));
    lstPlayList->setObjectName(QStringLiteral("lstPlayList"));
    txtFind = placed(new QLineEdit(frmSource[1]), QRect(8, 276, 178, 22));
    chkFind = checkBox(frmSource[1], 8, 310, QStringLiteral("по тексту"), true);
    cmdFind = pushButton(frmSource[1], 107, 308, QStringLiteral("Find Lyric"));

    frmL[1] = new PanelFrame(this, kLeftColumn, true);
    cmdScreen =
        modeSwitch(frmL[1], 8, QStringLiteral("Окно (75%)"), QStringLiteral("Полный экран"));
    cmdClipImg = modeSwitch(frmL[1], 58, QStringLiteral("Слайд - Шоу"),
                            QStringLiteral("Видео клип"), QStringLiteral("Слайд шоу / Видеоклип"));
    lbImg = label(frmL[1], QStringLiteral("Смена картинок через"), QRect(8, 106, 90, 32));
    // Without wrapping, the text would be cut off at 90 pixels; the height of 32 gives it a second
    // line.
    lbImg->setWordWrap(true);
    lbImg->setStyleSheet(QStringLiteral("font-size: 10px;"));
    ComboTimer = placed(new QComboBox(frmL[1]), QRect(100, 112, 86, 22));
    ComboTimer->addItems(
        {QStringLiteral("10 сек."), QStringLiteral("20 сек."), QStringLiteral("30 сек.")});
    ComboTimer->setToolTip(QStringLiteral("Смена картинок через ... (сек.)"));
    Drive2 = placed(new grid::DriveList(frmL[1]), QRect(8, 142, 178, 22));
    File3 = placed(new grid::FileList(frmL[1]), QRect(8, 170, 178, 178));
    File2 = placed(new grid::FileList(frmL[1]), QRect(8, 170, 178, 178));
    // File2 and File3 share one place and File2 is made later, so left visible it would cover
    // File3.
    File2->hide();
    lbSingersScreen = label(frmL[1], QStringLiteral("Экран для певцов"), QRect(8, 352, 178, 15));
    cmbSingersScreen = placed(new QComboBox(frmL[1]), QRect(8, 370, 178, 22));
    cmbSingersScreen->setObjectName(QStringLiteral("cmbSingersScreen"));
    cmbSingersScreen->setToolTip(QStringLiteral("Экран для певцов"));
    // This entry takes index 0, so anything appended after it starts at index 1.
    cmbSingersScreen->addItem(QStringLiteral("нет"));
}

void SettingsPanel::buildCentre() {
    // Only the size of the centre is needed here, because places inside a frame count from the
    // frame's own corner.
    const QRect whole(0, 0, kCentre.width(), kCentre.height());
    // The strip below a song list: the list ends at 8 + 374 = 382, the strip starts 8 lower and
    // ends at 424, again 8 short of the frame's 432.
    const QRect bar(8, 390, 356, 34);

    // Back to front: frmInfo(1), frmTXT, frmAbout, frmControl, frmInfo(0).
    frmInfo[1] = new PanelFrame(this, kCentre, true);
    Grid = placed(new grid::SongGrid(frmInfo[1]), QRect(8, 8, 356, 374));
    Grid->setObjectName(QStringLiteral("Grid"));
    frmGrid[1] = container(frmInfo[1], bar);
    cmdPlay = pushButton(frmGrid[1], 0, 5, QStringLiteral("Play"));
    chAutoPlay = checkBox(frmGrid[1], 96, 7, QStringLiteral("Auto Play"), true);
    chCiklPlay = checkBox(frmGrid[1], 220, 7, QStringLiteral("Infinite Play"), true);
    // The play row and the edit row use the same strip, so only one of them should be shown at a
    // time; the edit row, made later, covers the other.
    frmEdit[1] = container(frmInfo[1], bar);
    cmdAddLyric[1] = pushButton(frmEdit[1], 0, 5, QStringLiteral("Add Lyric"));
    cmdDelLyric[1] = pushButton(frmEdit[1], 90, 5, QStringLiteral("Del Lyric"));
    Check1[1] = checkBox(frmEdit[1], 310, 7, QStringLiteral("->"), false);

    frmTXT = new PanelFrame(this, kCentre, true);
    FontList = placed(new QListWidget(frmTXT), QRect(8, 8, 176, 166));
    // Items go to their sorted place and not to the end, so a row number does not tell the order
    // of adding; find a font by its text.
    FontList->setSortingEnabled(true);
    chBold = checkBox(frmTXT, 200, 12, QStringLiteral("Полужирный"), true,
                      QStringLiteral("Толщина шрифта"));
    chItalic = checkBox(frmTXT, 200, 40, QStringLiteral("Наклонный"), true,
                        QStringLiteral("Наклон шрифта"));
    chVolume = checkBox(frmTXT, 200, 68, QStringLiteral("Объёмный"), true,
                        QStringLiteral("Плоский / Объёмный"));
    label(frmTXT, QStringLiteral("Строк"), QRect(200, 100, 50, 22));
    cmbRowText = placed(new QComboBox(frmTXT), QRect(250, 100, 56, 22));
    chSymbFull = checkBox(frmTXT, 8, 330, QStringLiteral("Побуквенная заливка текста"), true);
    // The entry at index i stands for i + 2 rows: index 0 is 2, index 3 is 5.
    cmbRowText->addItems(
        {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});

    // The miniature screen: 200 x 133 keeps the window's 793 x 529 shape.
    imgTxt = blackBox(frmTXT, QRect(8, 184, 200, 133));
    // A pixmap is stretched to the whole label without keeping its proportions, so one that is not
    // close to 200 x 133 looks distorted.
    imgTxt->setScaledContents(true);
    for (int i = 0; i < 2; ++i) {
        // Both labels take the same place, centred in the miniature with 4 pixels free at the
        // sides and 20 above and below. The transparent background lets the first show through the
        // second.
        lbColor[static_cast<std::size_t>(i)] = placed(new QLabel(imgTxt), QRect(4, 20, 192, 93));
        lbColor[static_cast<std::size_t>(i)]->setAlignment(Qt::AlignCenter);
        lbColor[static_cast<std::size_t>(i)]->setStyleSheet(
            QStringLiteral("background: transparent; border: none; font-size: 12px;"
                           "font-weight: bold;"));
    }
    // At 15 twips to the pixel, 465 gives 31. The marker is a child of imgTxt, so its position
    // counts from the miniature's corner, and being made after the two text labels it lies above
    // them.
    ImageRev = placed(new QLabel(imgTxt), QRect(0, 0, 31, 31));  // 465 x 465 twips
    ImageRev->setStyleSheet(QStringLiteral(
        "background: rgba(242, 201, 76, 90); border: 1px dashed #F2C94C; border-radius: 4px;"));
    ImageRev->setCursor(Qt::SizeAllCursor);

    for (int i = 0; i < 2; ++i) {
        const int y = 190 + i * 26;
        chColorTxt[static_cast<std::size_t>(i)] = checkBox(frmTXT, 214, y, QString(), false);
        lbColorTxt[static_cast<std::size_t>(i)] =
            label(frmTXT,
                  i == 0 ? QStringLiteral("Цвет текста куплета")
                         : QStringLiteral("Цвет активного текста"),
                  QRect(234, y, 136, 19));
        lbColorTxt[static_cast<std::size_t>(i)]->setStyleSheet(QStringLiteral("font-size: 10px;"));
        // The check box has no caption, so it takes its name from the label that stands beside it.
        chColorTxt[static_cast<std::size_t>(i)].widget()->setAccessibleName(
            lbColorTxt[static_cast<std::size_t>(i)]->text());
    }
    // 48 boxes of 225 twips, 240 twips apart, 8 columns by 6 rows.
    const auto& colors = paletteColors();
    for (int i = 0; i < 48; ++i) {
        auto* box = new ColourBox(frmTXT);
        // i % 8 is the column and i / 8 the row: box 13 is column 5, row 1, at (306, 264). A step
        // of 16 leaves one pixel between boxes, and the last one ends at (353, 343).
        box->setGeometry(226 + (i % 8) * 16, 248 + (i / 8) * 16, 15, 15);
        box->setToolTip(QString());
        // name() gives the #rrggbb form, which serves both as the name read aloud and as the
        // colour in the style sheet: rgb(255, 128, 0) becomes #ff8000.
        const QString colour = colourFromBgr(colors[static_cast<std::size_t>(i)]).name();
        box->setAccessibleName(colour);
        box->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border: 1px solid #202838; }"
                           "QToolButton:hover { border: 1px solid #F2C94C; }"
                           "QToolButton:focus { border: 2px dotted #F2C94C; }")
                .arg(colour));
        Picture_Color[static_cast<std::size_t>(i)] = box;
    }

    frmAbout = new PanelFrame(this, kCentre, true);
    {
        auto* heading = label(frmAbout, QStringLiteral("О программе Melodrix"),
                              QRect(0, 40, whole.width(), 26), Qt::AlignCenter);
        heading->setStyleSheet(
            QStringLiteral("color: #F2C94C; font-size: 16px; font-weight: bold;"));
        auto* product = label(frmAbout, QStringLiteral("Melodrix v1.2 Video for LG"),
                              QRect(0, 90, whole.width(), 22), Qt::AlignCenter);
        product->setStyleSheet(QStringLiteral("font-size: 13px;"));
        label(frmAbout, QStringLiteral("Количество композиций:"), QRect(0, 150, whole.width(), 20),
              Qt::AlignCenter);
        label(frmAbout, QStringLiteral("На русском языке: 1987"), QRect(0, 176, whole.width(), 20),
              Qt::AlignCenter);
        label(frmAbout, QStringLiteral("На других языках: 343"), QRect(0, 198, whole.width(), 20),
              Qt::AlignCenter);
        // Centres a button 79 pixels wide: (372 - 79) / 2 is 146, rounded down.
        cmdAboutClose =
            pushButton(frmAbout, (whole.width() - 79) / 2, 380, QStringLiteral("Continue"));
    }
    frmAbout->hide();

    frmControl = new PanelFrame(this, kCentre, true);
    {
        auto* name = label(frmControl, QStringLiteral("Melodrix"), QRect(0, 12, whole.width(), 30),
                           Qt::AlignCenter);
        name->setStyleSheet(QStringLiteral(
            "color: #E82020; font-family: 'DejaVu Serif'; font-size: 24px; font-weight: bold;"
            "font-style: italic;"));
        label(frmControl, QStringLiteral("v1.2 Video for LG 3.11"), QRect(0, 42, whole.width(), 18),
              Qt::AlignCenter)
            ->setStyleSheet(QStringLiteral("color: #F2C94C;"));
        rnb[0] = createRainbow(frmControl);
        // Leaves 16 pixels free on either side: 372 - 32 = 340 wide.
        rnb[0].widget()->setGeometry(16, 68, whole.width() - 32, 300);
        rnb[0].setBackColor(rgb(0, 0, 0));
        // Hidden and disabled are two separate states, and both have to be undone before the
        // control can be used.
        rnb[0].widget()->hide();
        rnb[0].setEnabled(false);
        cmdControlClose = pushButton(frmControl, 70, 384, QStringLiteral("Continue"));
        // Mirrors the Continue button: x is 372 - 70 - 79 = 223, so a width of 79 ends 70 pixels
        // from the right edge.
        CmdExit = pushButton(frmControl, whole.width() - 70 - 79, 384,
                             QStringLiteral("End Program"), QStringLiteral("Завершить работу"));
    }
    frmControl->hide();

    // Made last, this frame lies above all the others in the centre. About, Control, the text
    // style and the disk's song grid come into view only when it is hidden or the stacking is
    // changed.
    frmInfo[0] = new PanelFrame(this, kCentre, true);
    File1 = placed(new grid::FileList(frmInfo[0]), QRect(8, 8, 356, 374));
    frmGrid[0] = container(frmInfo[0], bar);
    cmdPlayKarFile = pushButton(frmGrid[0], 0, 5, QStringLiteral("Play"));
    chAutoPlayKar = checkBox(frmGrid[0], 96, 7, QStringLiteral("Auto Play"), true);
    chCiklPlayKar = checkBox(frmGrid[0], 220, 7, QStringLiteral("Infinite Play"), true);
    frmEdit[0] = container(frmInfo[0], bar);
    cmdAddLyric[0] = pushButton(frmEdit[0], 0, 5, QStringLiteral("Add Lyric"));
    cmdDelLyric[0] = pushButton(frmEdit[0], 90, 5, QStringLiteral("Del Lyric"));
    Check1[0] = checkBox(frmEdit[0], 310, 7, QStringLiteral("->"), false);
}

void SettingsPanel::buildRightColumn() {
    // Back to front: frmR(0), frmR(1), frmSetPic.
    frmR[0] = new PanelFrame(this, kRightColumn, true);
    txbLyric = placed(new QPlainTextEdit(frmR[0]), QRect(8, 8, 175, 352));
    // The words cannot be typed over until setReadOnly(false) is called.
    txbLyric->setReadOnly(true);
    // The words are edited before saving them: a typed Tab would be stored, so Tab moves on.
    txbLyric->setTabChangesFocus(true);
    cmdSaveLyric =
        pushButton(frmR[0], (kRightColumn.width() - 79) / 2, 370, QStringLiteral("Save Lyric"));

    frmR[1] = new PanelFrame(this, kRightColumn, true);
    frmReceiv[0] = container(frmR[1], QRect(0, 0, kRightColumn.width(), kRightColumn.height()));
    label(frmReceiv[0], QStringLiteral("Плей-листы файлов"), QRect(8, 6, 175, 18));
    lstPLKar = placed(new QListWidget(frmReceiv[0]), QRect(8, 26, 175, 334));
    txtNewPLKar = placed(new QLineEdit(frmReceiv[0]), QRect(8, 370, 175, 22));
    // Both list pages fill frmR[1] completely, so the second covers the first while both are
    // shown.
    frmReceiv[1] = container(frmR[1], QRect(0, 0, kRightColumn.width(), kRightColumn.height()));
    label(frmReceiv[1], QStringLiteral("Плей-листы диска"), QRect(8, 6, 175, 18));
    lstPLEdit = placed(new QListWidget(frmReceiv[1]), QRect(8, 26, 175, 334));
    txtNewPL = placed(new QLineEdit(frmReceiv[1]), QRect(8, 370, 175, 22));

    frmSetPic = new PanelFrame(this, kRightColumn, true);
    Picture1 = blackBox(frmSetPic, QRect(8, 8, 175, 44));
    fileImageRev = placed(new grid::FileList(frmSetPic), QRect(8, 58, 175, 150));
    // Room for the largest preview (3x3: 113 pixels) beside the size switches.
    auto* sizeFrame = new PanelFrame(frmSetPic, QRect(8, 216, 175, 180), false,
                                     QStringLiteral("Размер картинки"));
    static const char* const kSizes[] = {"1x1", "2x2", "3x3"};
    for (int i = 0; i < 3; ++i) {
        // The switches stand 38 pixels apart, at y 40, 78 and 116, and the index follows the size:
        // chSize[0] is 1x1, chSize[2] is 3x3.
        chSize[static_cast<std::size_t>(i)] =
            checkBox(sizeFrame, 8, 40 + i * 38, QString::fromLatin1(kSizes[i]), false);
    }
    // The box ends at x 56 + 113 = 169 and y 40 + 113 = 153, inside the frame's 175 x 180.
    ImgSize = blackBox(sizeFrame, QRect(56, 40, 113, 113));
    // As the topmost frame of the column it would hide both frmR frames, so it starts hidden.
    frmSetPic->hide();
}

void SettingsPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    decor::paintBackdrop(painter, rect());
    QFont f(QStringLiteral("DejaVu Sans"));
    // The painter starts with the panel's 11 pixel font; this line of text is drawn one pixel
    // smaller.
    f.setPixelSize(10);
    painter.setFont(f);
    painter.setPen(QColor(0x8C, 0x9A, 0xB0));
    // The text sits below the right column, which ends at y 476, and its right edge meets the
    // column's at 592 + 191 = 783.
    painter.drawText(QRect(592, 488, 191, 28), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Melodrix  v1.2 Video for LG"));
}

// A mouse event that is not accepted goes on to the parent. Accepting it stops clicks on bare
// places of the panel, and those its children leave unhandled, from reaching the window
// underneath.
void SettingsPanel::mousePressEvent(QMouseEvent* event) { event->accept(); }

// The release is kept back like the press, so the parent does not see half a click.
void SettingsPanel::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

}  // namespace melodrix::window
