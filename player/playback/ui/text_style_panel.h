// The text style panel frmTXT: font, bold, slant, raised text, rows on screen, the verse and
// active colours and letter fill, each applied to the preview and the lyric screen and saved at
// once; and the load steps that apply the stored settings through the same handlers.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <array>
#include <functional>

#include "player/playback/display_tick.h"

class QLabel;

namespace melodrix::window {
class SettingsPanel;
struct SharedState;
}  // namespace melodrix::window

namespace melodrix::playback {

class LyricScreenWidget;

class TextStylePanel : public QObject {
    Q_OBJECT
public:
    // Connects itself to the controls of `panel`. `save` is the settings save of the program
    // (it writes nothing while the busy flag is set); empty, the record alone is saved.
    TextStylePanel(window::SettingsPanel& panel, window::SharedState& state,
                   std::function<void()> save = {}, QObject* parent = nullptr);

    // The lyric screen whose font follows the panel (may be set later, or never in tests).
    void setScreen(LyricScreenWidget* screen);
    // The moving picture's place at start-up, run by the load before the font list is filled.
    void setPicturePlacement(std::function<void()> placement) {
        m_placePicture = std::move(placement);
    }
    // The moving picture's size handling, run last by the load with the stored size index.
    void setPictureSizeHandling(std::function<void(int)> handling) {
        m_pictureSize = std::move(handling);
    }

    // Load steps: take copies of the stored switches, set chSymbFull, place the moving
    // picture, fill the font list with
    // the installed families, select the stored font (or the first), then run the handlers of
    // the font list, bold, slant, raised, the rows list and the picture size in that order.
    void applySettings();

    // Handlers, named after their control and event.
    void FontList_Click();
    void chBold_Click();
    void chItalic_Click();
    void chVolume_Click();
    void chSymbFull_Click();
    void cmbRowText_Click();
    void chColorTxt_Click(int index);
    void Picture_Color_Click(int index);

    // Rows on screen N (2..5) for the next song's layout.
    int rowsOnScreen() const { return m_rowsOnScreen; }
    // What the display tick reads: letter fill from chSymbFull, raised and the colours from
    // the settings record. The picture position is left at (0, 0) for the caller.
    TickSettings tickSettings() const;
    QString fontFamily() const { return m_fontFamily; }

    // The five preview lines, and the verse sample's top in twips for N rows.
    static const std::array<QString, 5>& sampleLines();
    static int verseSampleTopTwips(int rows);
    // The design's tops are one sample row (360 twips) apart above a fixed bottom; in our
    // miniature a row is the sample font's line spacing and the bottom is the miniature's, so
    // the samples fit at every row count and in every font.
    static int sampleTopPixels(int twips, int lineSpacing, int bottom);
    // The samples' font: the chosen one at 14 points, bold and slant as set.
    QFont sampleFont() const;

private:
    // Stores the chosen font name in the record (and exactly beside it when needed).
    void storeFontName(const QString& name);
    void save();
    void styleSamples();
    // Places the verse sample for the rows shown and the sung one over it (raised: lower).
    void placeSamples();
    void applyScreenFont();

    window::SettingsPanel& m_panel;
    window::SharedState& m_state;
    std::function<void()> m_save;
    std::function<void(int)> m_pictureSize;
    std::function<void()> m_placePicture;
    LyricScreenWidget* m_screen = nullptr;
    QString m_fontFamily;
    int m_rowsOnScreen = 2;
    bool m_colourUpdate = false;  // a colour switch update is running
};

}  // namespace melodrix::playback
