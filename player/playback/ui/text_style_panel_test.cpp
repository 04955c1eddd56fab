/*
 * Runs TextStylePanel on a SettingsPanel and a SharedState that each test builds afresh, with the
 * save callback replaced by a counter. Some tests set a control and call its handler by hand,
 * others let a click or an index change reach it, and the load test fills the settings record
 * first and calls applySettings. The results are read back from the record, from the two sample
 * labels (lbColor[0] for the verse, lbColor[1] for the sung text) and from the number of saves.
 */
#include "player/playback/ui/text_style_panel.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/window_test_support.h"  // controls from a registry of the test's own

namespace melodrix::playback {
namespace {

// Member order matters here: the application must exist before the panel creates widgets, and
// style, which keeps references to panel and state, comes last so that it is destroyed first. The
// save callback captures this, so a Panel must stay where it was built.
struct Panel {
    QApplication& app = testApplication();  // before any widget
    window::SharedState state;
    window::SettingsPanel panel{nullptr};
    int saves = 0;
    TextStylePanel style{panel, state, [this] { ++saves; }};

    // The value is set before the handler runs, because the handler works from the box's state.
    // The test of six saves also relies on setValue alone not causing a save.
    void click(window::CheckBoxHandle& box, bool value, void (TextStylePanel::*handler)()) {
        box.setValue(value);
        (style.*handler)();
    }
};

TEST(TextStylePanel, SwitchCaptionsFieldsAndTheRaisedSample) {
    Panel t;
    struct Case {
        window::CheckBoxHandle* box;
        void (TextStylePanel::*handler)();
        std::int16_t* field;
        const char* on;
        const char* off;
    };
    // A reference into the shared state, so the expectations below see what the handlers write.
    auto& s = t.state.settings;
    const Case cases[] = {
        {&t.panel.chBold, &TextStylePanel::chBold_Click, &s.fontBold, "Полужирный", "Обычный"},
        {&t.panel.chItalic, &TextStylePanel::chItalic_Click, &s.fontItalic, "Наклоннный", "Прямой"},
        {&t.panel.chVolume, &TextStylePanel::chVolume_Click, &s.textRaised, "Объёмный", "Плоский"},
    };
    // Each switch goes on and then off, which leaves all three off for the geometry checks after
    // the loop.
    for (const auto& c : cases) {
        t.click(*c.box, true, c.handler);
        EXPECT_EQ(c.box->caption(), QString::fromUtf8(c.on));
        // A switch that is on is stored as -1, not 1, in its 16-bit field.
        EXPECT_EQ(*c.field, -1);
        t.click(*c.box, false, c.handler);
        EXPECT_EQ(c.box->caption(), QString::fromUtf8(c.off));
        EXPECT_EQ(*c.field, 0);
    }
    // Three switches clicked twice each make six saves, one for each handler call.
    EXPECT_EQ(t.saves, 6);

    // Taken while the raised switch is off. The verse sample is the fixed reference here: raising
    // the text moves only the sung sample, from (1, 0) to (1, 1) relative to it.
    const QRect verse = t.panel.lbColor[0]->geometry();
    t.click(t.panel.chVolume, true, &TextStylePanel::chVolume_Click);
    EXPECT_EQ(t.panel.lbColor[1]->geometry(), verse.translated(1, 1)) << "one pixel lower";
    t.click(t.panel.chVolume, false, &TextStylePanel::chVolume_Click);
    EXPECT_EQ(t.panel.lbColor[1]->geometry(), verse.translated(1, 0)) << "level";

    t.click(t.panel.chSymbFull, true, &TextStylePanel::chSymbFull_Click);
    EXPECT_EQ(s.letterFill, -1);
    // The stored -1 has to arrive at the display tick as a plain true.
    EXPECT_TRUE(t.style.tickSettings().letterFill);
}

TEST(TextStylePanel, RowsListSetsTheSamples) {
    Panel t;
    struct Case {
        int index;
        int twips;
    };
    // The order starts at 3 and never repeats an index, since a combo box sends no change signal
    // when it is set to the index it already has, and the handler would then not run.
    for (const auto& c : {Case{3, 2120}, Case{0, 3200}, Case{1, 2840}, Case{2, 2480}}) {
        t.panel.cmbRowText->setCurrentIndex(c.index);
        // The list begins at two rows, so index 3 means five.
        const int rows = c.index + 2;
        EXPECT_EQ(t.style.rowsOnScreen(), rows);
        EXPECT_EQ(t.state.settings.rowCountIndex, c.index);
        // Each row beyond two lifts the top by 360 twips: five rows give 3200 - 3 * 360 = 2120.
        EXPECT_EQ(TextStylePanel::verseSampleTopTwips(rows), c.twips);
        // N lines are joined by N - 1 breaks. The sung sample is one line shorter, so at two rows
        // it is a single line without a break, and it must be the beginning of the verse text to
        // lie over it exactly.
        EXPECT_EQ(t.panel.lbColor[0]->text().count(QLatin1Char('\n')), rows - 1);
        EXPECT_EQ(t.panel.lbColor[1]->text().count(QLatin1Char('\n')), rows - 2);
        EXPECT_TRUE(t.panel.lbColor[0]->text().startsWith(t.panel.lbColor[1]->text()));
    }
}

// Every sample line shows whole in the miniature: at every row count, in narrow and wide
// fonts, bold and slanted, raised or flat.
TEST(TextStylePanel, TheSamplesFitTheMiniature) {
    Panel t;
    // Added by hand, because applySettings, which fills the list from the installed families, is
    // not called in this test.
    t.panel.FontList->addItems({QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono"),
                                QStringLiteral("Liberation Serif")});
    // This rectangle starts at (0, 0), so comparing it with geometry() below relies on the samples
    // being positioned relative to imgTxt.
    const QRect screen = t.panel.imgTxt->rect();
    for (int f = 0; f < t.panel.FontList->count(); ++f) {
        // One flag drives bold, slant and raised together, so each font is tried in its plainest
        // and its largest form at all four row counts.
        for (const bool heavy : {false, true}) {
            t.panel.FontList->setCurrentRow(f);
            t.click(t.panel.chBold, heavy, &TextStylePanel::chBold_Click);
            t.click(t.panel.chItalic, heavy, &TextStylePanel::chItalic_Click);
            t.click(t.panel.chVolume, heavy, &TextStylePanel::chVolume_Click);
            for (int index = 0; index < 4; ++index) {
                t.panel.cmbRowText->setCurrentIndex(index);
                SCOPED_TRACE(t.panel.FontList->item(f)->text().toStdString() +
                             (heavy ? " bold italic raised, " : ", ") + std::to_string(index + 2) +
                             " rows");
                for (QLabel* sample : t.panel.lbColor) {
                    // Qt applies style sheet fonts when a widget is polished, which normally
                    // happens on showing it. Without this call font() could still report the font
                    // from before the style sheet.
                    sample->ensurePolished();
                    EXPECT_EQ(sample->font().pointSize(), 14);
                    EXPECT_TRUE(screen.contains(sample->geometry()));
                    const QFontMetrics metrics(sample->font());
                    // Measures the text as laid out with its line breaks and alignment, so a label
                    // too small for its lines fails even when the label itself lies inside the
                    // miniature.
                    const QRect text =
                        metrics.boundingRect(sample->rect(), sample->alignment(), sample->text());
                    EXPECT_TRUE(sample->rect().contains(text))
                        << "text " << text.width() << "x" << text.height() << " in "
                        << sample->width() << "x" << sample->height();
                }
                // Fewer rows sit lower: the block keeps its bottom.
                if (index > 0) {
                    // The limit is the two-row top worked out with a line spacing of 1 pixel
                    // instead of the font's own, so it is a loose bound for three to five rows.
                    // Index 0 is left out because it is the two-row case itself.
                    EXPECT_LT(t.panel.lbColor[0]->y(),
                              TextStylePanel::sampleTopPixels(
                                  TextStylePanel::verseSampleTopTwips(2), 1, screen.height()));
                }
            }
        }
    }
}

TEST(TextStylePanel, PaletteSetsTheChosenColourOnly) {
    Panel t;
    auto& s = t.state.settings;
    // Both colours start equal, so a click that changed the wrong one would show.
    s.verseTextColor = 0;
    s.activeTextColor = 0;
    // No colour switch has been touched yet, so this also proves that the verse colour is the
    // target from the start.
    t.panel.Picture_Color[17]->click();  // 255, 0, 0
    // The record keeps red in the lowest byte, the reverse of the style sheet's order: 255, 0, 0
    // is stored as 0x0000FF but shown as #ff0000.
    EXPECT_EQ(s.verseTextColor, 0x0000FF);
    EXPECT_EQ(s.activeTextColor, 0);
    EXPECT_TRUE(t.panel.lbColor[0]->styleSheet().contains(QStringLiteral("#ff0000")));

    // A click on the caption moves the choice as a click on the switch would, and exactly one of
    // the two stays on.
    QTest::mouseClick(t.panel.lbColorTxt[1], Qt::LeftButton);  // "Цвет активного текста"
    EXPECT_FALSE(t.panel.chColorTxt[0].value());
    EXPECT_TRUE(t.panel.chColorTxt[1].value());
    t.panel.Picture_Color[38]->click();  // 0, 0, 128
    EXPECT_EQ(s.activeTextColor, 0x800000);
    EXPECT_EQ(s.verseTextColor, 0x0000FF);
    EXPECT_TRUE(t.panel.lbColor[1]->styleSheet().contains(QStringLiteral("#000080")));

    QTest::mouseClick(t.panel.lbColorTxt[0], Qt::LeftButton);  // "Цвет текста куплета"
    EXPECT_TRUE(t.panel.chColorTxt[0].value());
    EXPECT_FALSE(t.panel.chColorTxt[1].value());
    // Only the two palette clicks save; changing which colour is the target does not.
    EXPECT_EQ(t.saves, 2);
}

TEST(TextStylePanel, LoadAppliesTheStoredSettingsThroughTheHandlers) {
    struct Case {
        const char* stored;
        bool exact;
    };
    // The first name matches once its padding is trimmed. The second differs in letter case only,
    // which is no match, so the load falls back to the first family in the list.
    for (const auto& c : {Case{"DejaVu Sans   ", true}, Case{"dejavu sans", false}}) {
        Panel t;
        auto& s = t.state.settings;
        s.fontName = c.stored;
        s.fontBold = -1;
        s.fontItalic = 0;
        s.textRaised = -1;
        s.letterFill = -1;
        s.rowCountIndex = 2;
        s.pictureSizeIndex = 2;
        int placed = 0;
        // Starts at a value that is no list index, so a size handler that never ran cannot pass
        // for one that did.
        int size = -1;
        t.style.setPicturePlacement([&] { ++placed; });
        t.style.setPictureSizeHandling([&](int i) { size = i; });
        t.style.applySettings();

        // Stops the test here, because item(0) and currentItem() below would be null in an empty
        // list.
        ASSERT_GT(t.panel.FontList->count(), 0);
        const QString expected =
            c.exact ? QStringLiteral("DejaVu Sans") : t.panel.FontList->item(0)->text();
        EXPECT_EQ(t.panel.FontList->currentItem()->text(), expected) << c.stored;
        // The fallback is also written back to the record, so the unmatched name does not survive
        // the load.
        EXPECT_EQ(QString::fromStdString(s.fontNameTrimmed()), expected);
        EXPECT_EQ(t.style.fontFamily(), expected);
        // The stored switches win over what the font list handling copied from the boxes.
        EXPECT_EQ(s.fontBold, -1);
        EXPECT_EQ(s.fontItalic, 0);
        EXPECT_EQ(s.textRaised, -1);
        EXPECT_EQ(t.panel.chBold.caption(), QStringLiteral("Полужирный"));
        EXPECT_EQ(t.panel.chItalic.caption(), QStringLiteral("Прямой"));
        EXPECT_TRUE(t.panel.chSymbFull.value());
        EXPECT_EQ(t.panel.cmbRowText->currentIndex(), 2);
        EXPECT_EQ(t.style.rowsOnScreen(), 4);
        EXPECT_EQ(placed, 1);
        EXPECT_EQ(size, 2);
    }
}

}  // namespace
}  // namespace melodrix::playback
