// frmParam, the settings panel of the main window: every sub-panel and control of the menu,
// created in the design-time order (later siblings lie in front) with their captions and
// places. It owns no behaviour: the main window and the library panels connect to the
// controls, which are public under their own names.
#pragma once

#include <array>

#include <QPointer>
#include <QWidget>

#include "player/window/control_factory.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace melodrix::grid {
class DriveList;
class FileList;
class FolderList;
class SongGrid;
}  // namespace melodrix::grid

namespace melodrix::window {

// A plain container with the panels' inset look; opaque ones hide the panels behind them.
class PanelFrame : public QWidget {
    Q_OBJECT
public:
    PanelFrame(QWidget* parent, const QRect& place, bool opaque, const QString& title = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_opaque;
    QString m_title;
};

class SettingsPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 793;
    static constexpr int kHeight = 529;

    explicit SettingsPanel(QWidget* parent);

    // Title line and the mode and bottom buttons.
    QLabel* lbTxtLyric;
    std::array<ButtonHandle, 2> cmdLeft;   // "All Play Lists", "Display"
    std::array<ButtonHandle, 2> cmdRight;  // "Words Songs", "Edit Play List"
    ButtonHandle cmdAbout;
    ButtonHandle cmdControl;

    // Left column.
    std::array<QWidget*, 2> frmL{};
    ButtonHandle cmdFixSource;
    std::array<QWidget*, 2> frmSource{};  // 0 karaoke files, 1 disc
    grid::DriveList* Drive1;
    grid::FolderList* Dir1;
    CheckBoxHandle Check4;  // "<-"
    QLabel* Label8;
    CheckBoxHandle Check3;  // "->"
    QLineEdit* txtFindKar;
    CheckBoxHandle chkFindKar;
    ButtonHandle cmdFindKar;
    QListWidget* lstPlayList;
    QLineEdit* txtFind;
    CheckBoxHandle chkFind;
    ButtonHandle cmdFind;
    ButtonHandle cmdScreen;
    ButtonHandle cmdClipImg;
    QLabel* lbImg;  // caption of the period selector
    QComboBox* ComboTimer;
    // The monitor for the singers' screen: "нет", then the monitors by name.
    QLabel* lbSingersScreen;
    QComboBox* cmbSingersScreen;
    grid::DriveList* Drive2;
    grid::FileList* File3;
    grid::FileList* File2;  // hidden

    // Centre.
    std::array<QWidget*, 2> frmInfo{};  // 0 karaoke files, 1 disc songs
    std::array<QWidget*, 2> frmGrid{};  // play bars
    std::array<QWidget*, 2> frmEdit{};  // edit bars
    grid::FileList* File1;
    ButtonHandle cmdPlayKarFile;
    CheckBoxHandle chAutoPlayKar;
    CheckBoxHandle chCiklPlayKar;
    grid::SongGrid* Grid;
    ButtonHandle cmdPlay;
    CheckBoxHandle chAutoPlay;
    CheckBoxHandle chCiklPlay;
    std::array<ButtonHandle, 2> cmdAddLyric;
    std::array<ButtonHandle, 2> cmdDelLyric;
    std::array<CheckBoxHandle, 2> Check1;  // back to "Words Songs"

    QWidget* frmTXT;
    QListWidget* FontList;
    CheckBoxHandle chBold;
    CheckBoxHandle chItalic;
    CheckBoxHandle chVolume;
    CheckBoxHandle chSymbFull;
    QComboBox* cmbRowText;
    QLabel* imgTxt;
    QLabel* ImageRev;
    std::array<QLabel*, 2> lbColor{};
    std::array<CheckBoxHandle, 2> chColorTxt;
    std::array<QLabel*, 2> lbColorTxt{};
    std::array<QToolButton*, 48> Picture_Color{};

    QWidget* frmControl;
    std::array<RainbowHandle, 1> rnb;
    ButtonHandle cmdControlClose;
    ButtonHandle CmdExit;

    QWidget* frmAbout;
    ButtonHandle cmdAboutClose;

    // Right column.
    std::array<QWidget*, 2> frmR{};
    QPlainTextEdit* txbLyric;
    ButtonHandle cmdSaveLyric;
    std::array<QWidget*, 2> frmReceiv{};  // 0 karaoke play-list folders, 1 disc play lists
    QListWidget* lstPLKar;
    QLineEdit* txtNewPLKar;
    QListWidget* lstPLEdit;
    QLineEdit* txtNewPL;

    QWidget* frmSetPic;
    QLabel* Picture1;
    grid::FileList* fileImageRev;
    QLabel* ImgSize;
    std::array<CheckBoxHandle, 3> chSize;

    // The palette's colours, 0x00BBGGRR, by box index.
    static const std::array<std::uint32_t, 48>& paletteColors();

    // Gives the keyboard focus to the list songs are played from: the file list while the
    // karaoke files are shown, else the song grid. In a window not yet active it becomes the
    // window's focus for its activation.
    void focusSongList();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The panel goes while a song plays (or the window changes mode): when it comes back the
    // focus returns where it was, or to the song list when it was there or on its buttons.
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Clicks on the panel stay on it: only clicks outside it are the window's stop request.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void buildLeftColumn();
    void buildCentre();
    void buildRightColumn();
    // Tab and Shift+Tab in reading order, and names for screen readers where a control has
    // neither caption nor tool tip.
    void arrangeKeyboardOrder();

    QPointer<QWidget> m_focusBeforeHide;
};

}  // namespace melodrix::window
