/*
 * Ties the text style controls to the stored settings, two sample labels and the karaoke screen. A
 * handler reads its control, writes the setting, refreshes what depends on it and saves.
 * applySettings() goes the other way: it puts stored values into the controls and runs the same
 * handlers, so start-up and a user's click share one path. The font family and the row count are
 * also held as members, and the samples are laid out from them, so they must be set before
 * styleSamples() or placeSamples() runs.
 */
#include "player/playback/ui/text_style_panel.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

#include "platform/base/bgr_colour.h"
#include "platform/base/file_error.h"
#include "player/playback/ui/lyric_screen_widget.h"
#include "player/settings/cp1251.h"
#include "player/settings/exact_text.h"
#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"
#include "player/window/slot_guard.h"
#include "player/window/window_log.h"

namespace melodrix::playback {

namespace {
constexpr char kFontNameKey[] = "fontName";
}  // namespace

namespace {

constexpr std::int16_t toStored(bool value) { return value ? settings::kTrue : settings::kFalse; }

// Clicks on the colour labels select their colour switch.
class LabelClick : public QObject {
public:
    // The label is the parent, so it deletes this filter with itself and the caller need not keep
    // the pointer.
    LabelClick(QLabel* label, std::function<void()> handler)
        : QObject(label), m_handler(std::move(handler)) {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            m_handler();
            // The release is consumed here, so the label itself doesn't see it.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
};

}  // namespace

TextStylePanel::TextStylePanel(window::SettingsPanel& panel, window::SharedState& state,
                               std::function<void()> save, QObject* parent)
    : QObject(parent), m_panel(panel), m_state(state), m_save(std::move(save)) {
    window::SettingsPanel& p = m_panel;
    connect(p.FontList, &QListWidget::currentRowChanged, this,
            window::guarded([this] { FontList_Click(); }));
    p.chBold.onClick(window::guarded([this] { chBold_Click(); }));
    p.chItalic.onClick(window::guarded([this] { chItalic_Click(); }));
    p.chVolume.onClick(window::guarded([this] { chVolume_Click(); }));
    p.chSymbFull.onClick(window::guarded([this] { chSymbFull_Click(); }));
    connect(p.cmbRowText, &QComboBox::currentIndexChanged, this,
            window::guarded([this] { cmbRowText_Click(); }));
    for (int i = 0; i < 2; ++i) {
        p.chColorTxt[static_cast<std::size_t>(i)].onClick(
            window::guarded([this, i] { chColorTxt_Click(i); }));
        new LabelClick(p.lbColorTxt[static_cast<std::size_t>(i)],
                       [this, i] { chColorTxt_Click(i); });
    }
    for (int i = 0; i < 48; ++i) {
        connect(p.Picture_Color[static_cast<std::size_t>(i)], &QToolButton::clicked, this,
                window::guarded([this, i] { Picture_Color_Click(i); }));
    }
    // The verse colour switch is the one on at design time.
    p.chColorTxt[0].setValue(true);
    p.chColorTxt[1].setValue(false);
}

const std::array<QString, 5>& TextStylePanel::sampleLines() {
    static const std::array<QString, 5> kLines = {
        // Short enough for the miniature in the widest font at 14 points.
        QStringLiteral("Песня звучит"), QStringLiteral("Над рекой"), QStringLiteral("Пой со мной"),
        QStringLiteral("До утра"), QStringLiteral("Ночь светла")};
    return kLines;
}

// Each further row moves the top up by 360 twips, from 3200 for two rows to 2120 for five. Counts
// outside 2 to 5 are clamped, which keeps the table index valid.
int TextStylePanel::verseSampleTopTwips(int rows) {
    static constexpr int kTops[] = {3200, 2840, 2480, 2120};
    return kTops[std::clamp(rows, 2, 5) - 2];
}

// Turns the twips top back into a row count and measures that many real rows up from the bottom.
// For 2840 the count is (3920 - 2840) / 360 = 3, so with rows of 20 pixels and a bottom of 100 the
// top is 40. Rows too tall for the space start at 0 instead of above the picture.
int TextStylePanel::sampleTopPixels(int twips, int lineSpacing, int bottom) {
    constexpr int kRowTwips = 360;
    constexpr int kBottomTwips = 3200 + 2 * kRowTwips;  // two rows below the highest top
    const int rows = (kBottomTwips - twips) / kRowTwips;
    return std::max(0, bottom - rows * lineSpacing);
}

QFont TextStylePanel::sampleFont() const {
    QFont font(m_fontFamily);
    font.setPointSize(14);
    font.setBold(m_state.settings.fontBold != 0);
    font.setItalic(m_state.settings.fontItalic != 0);
    return font;
}

void TextStylePanel::placeSamples() {
    QLabel* verse = m_panel.lbColor[0];
    // A row's height as the label lays its lines out (one line less leading than N lines
    // would suggest, so measured on a block of them).
    const QFontMetrics metrics(sampleFont());
    const QString block = QStringList(m_rowsOnScreen, QStringLiteral("Ж")).join(QLatin1Char('\n'));
    const int blockHeight =
        metrics.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignTop, block).height();
    // Rounds up so that the rows together are not shorter than the measured block: 64 pixels over
    // 3 rows give 22, not 21. The row count is a divisor here and must not be zero;
    // cmbRowText_Click() sets it to at least 2.
    const int rowHeight = (blockHeight + m_rowsOnScreen - 1) / m_rowsOnScreen;
    const int bottom = m_panel.imgTxt->height() - 4;  // the miniature the samples lie on
    const int top = sampleTopPixels(verseSampleTopTwips(m_rowsOnScreen), rowHeight, bottom);
    // The descent of the last line and the slant's overhang get a little room below.
    verse->setGeometry(verse->x(), top, verse->width(), bottom - top + 3);
    // The sung sample sits one pixel (15 twips) right of the verse sample, and lower by as
    // much when the text is raised.
    m_panel.lbColor[1]->setGeometry(
        verse->geometry().translated(1, m_state.settings.textRaised != 0 ? 1 : 0));
}

// The screen may be set after the settings were applied, so it gets the current font at once. With
// null, font changes reach only the samples.
void TextStylePanel::setScreen(LyricScreenWidget* screen) {
    m_screen = screen;
    applyScreenFont();
}

void TextStylePanel::save() { window::saveSettings(m_state, m_save); }

void TextStylePanel::applyScreenFont() {
    if (m_screen != nullptr) {
        m_screen->setLyricFont(m_fontFamily, m_state.settings.fontBold != 0,
                               m_state.settings.fontItalic != 0);
    }
}

// Both samples: the chosen font at 14 points, bold and slant as set, in their colours.
void TextStylePanel::styleSamples() {
    const auto& s = m_state.settings;
    const QString font =
        QStringLiteral("font-family: '%1'; font-size: 14pt; font-weight: %2; font-style: %3;")
            .arg(m_fontFamily, s.fontBold ? QStringLiteral("bold") : QStringLiteral("normal"),
                 s.fontItalic ? QStringLiteral("italic") : QStringLiteral("normal"));
    // The settings hold colours as signed numbers; the conversion takes them unsigned.
    const std::array<std::uint32_t, 2> colours = {static_cast<std::uint32_t>(s.verseTextColor),
                                                  static_cast<std::uint32_t>(s.activeTextColor)};
    for (std::size_t i = 0; i < 2; ++i) {
        const QString colour = colourFromBgr(colours[i]).name();
        m_panel.lbColor[i]->setStyleSheet(
            QStringLiteral("background: transparent; border: none; color: %1; %2")
                .arg(colour, font));
        m_panel.lbColorTxt[i]->setStyleSheet(
            QStringLiteral("color: %1; font-size: 10px;").arg(colour));
    }
    placeSamples();  // another font has another line spacing
}

// Puts the name into the settings in a form that fits the record's fixed width. The short form is
// worked out first, so if the exact name can't be written beside the record, the setting still
// gets a usable value.
void TextStylePanel::storeFontName(const QString& name) {
    const std::string utf8 = name.toStdString();
    std::string form = settings::fieldForm(utf8, settings::SettingsRecord::kFontNameWidth);
    try {
        // A name the record cannot hold exactly is kept whole beside it for the next start.
        form = settings::rememberExactText(m_state.userDataFolder, kFontNameKey, utf8,
                                           settings::SettingsRecord::kFontNameWidth);
    } catch (const FileError& error) {
        qCWarning(logPlayback) << "font name kept only in its short form:" << error.what();
    }
    m_state.settings.fontName = form;
}

// Takes bold and italic from the check boxes, not from the settings, and overwrites the stored
// flags with them; callers that restore settings must save those flags first. The family member is
// set before styleSamples() and applyScreenFont(), which both read it. Without a current item the
// name is empty.
void TextStylePanel::FontList_Click() {
    const QListWidgetItem* item = m_panel.FontList->currentItem();
    const QString name = item ? item->text().trimmed() : QString();
    auto& s = m_state.settings;
    storeFontName(name);
    s.fontBold = toStored(m_panel.chBold.value());
    s.fontItalic = toStored(m_panel.chItalic.value());
    m_fontFamily = name;
    for (QLabel* sample : m_panel.lbColor) {
        sample->hide();
    }
    styleSamples();
    for (QLabel* sample : m_panel.lbColor) {
        sample->show();
    }
    applyScreenFont();
    save();
}

// The flag is stored before the refresh, because the samples and the screen take the weight from
// the settings, not from the check box.
void TextStylePanel::chBold_Click() {
    const bool on = m_panel.chBold.value();
    m_state.settings.fontBold = toStored(on);
    m_panel.chBold.setCaption(on ? QStringLiteral("Полужирный") : QStringLiteral("Обычный"));
    styleSamples();
    applyScreenFont();
    save();
}

void TextStylePanel::chItalic_Click() {
    const bool on = m_panel.chItalic.value();
    m_state.settings.fontItalic = toStored(on);
    // Three letters "н": the panel's own caption.
    m_panel.chItalic.setCaption(on ? QStringLiteral("Наклоннный") : QStringLiteral("Прямой"));
    styleSamples();
    applyScreenFont();
    save();
}

// Raising the text moves only the sung sample by a pixel, so placing is enough and the styles stay
// as they are.
void TextStylePanel::chVolume_Click() {
    const bool on = m_panel.chVolume.value();
    m_state.settings.textRaised = toStored(on);
    m_panel.chVolume.setCaption(on ? QStringLiteral("Объёмный") : QStringLiteral("Плоский"));
    placeSamples();
    save();
}

void TextStylePanel::chSymbFull_Click() {
    m_state.settings.letterFill = toStored(m_panel.chSymbFull.value());
    save();
}

void TextStylePanel::cmbRowText_Click() {
    const int index = m_panel.cmbRowText->currentIndex();
    // A combo box without a selection reports -1, which would otherwise be stored and give one
    // row.
    if (index < 0) {
        return;
    }
    m_state.settings.rowCountIndex = static_cast<std::int16_t>(index);
    // Index 0 means two rows and index 3 means five, which is as many sample lines as there are; a
    // higher index would read past them.
    m_rowsOnScreen = index + 2;

    QLabel* verse = m_panel.lbColor[0];
    verse->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_panel.lbColor[1]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QStringList lines;
    for (int i = 0; i < m_rowsOnScreen; ++i) {
        lines << sampleLines()[static_cast<std::size_t>(i)];
    }
    verse->setText(lines.join(QLatin1Char('\n')));
    // The sung sample gets one line fewer than the verse, so the last row keeps the verse colour:
    // with three rows, two show as sung.
    lines.removeLast();
    m_panel.lbColor[1]->setText(lines.join(QLatin1Char('\n')));
    chVolume_Click();  // places the sung sample and saves
}

// Makes the two switches work as a pair. The chosen one is set on even if the click had just
// turned it off, so one of them stays on. The flag stops a nested call should setting a switch
// lead back here.
void TextStylePanel::chColorTxt_Click(int index) {
    if (m_colourUpdate) {
        return;
    }
    m_colourUpdate = true;
    m_panel.chColorTxt[static_cast<std::size_t>(1 - index)].setValue(false);
    m_panel.chColorTxt[static_cast<std::size_t>(index)].setValue(true);
    m_colourUpdate = false;
}

void TextStylePanel::Picture_Color_Click(int index) {
    const auto colour = static_cast<std::int32_t>(
        window::SettingsPanel::paletteColors()[static_cast<std::size_t>(index)]);
    // The colour goes to the verse if its switch is on, otherwise to the active text.
    if (m_panel.chColorTxt[0].value()) {
        m_state.settings.verseTextColor = colour;
    } else {
        m_state.settings.activeTextColor = colour;
    }
    styleSamples();
    save();
}

// Gathers the current choices for the display tick. Letter fill comes from the check box and the
// rest from the settings; the caller gets a copy, so later changes need a new call.
TickSettings TextStylePanel::tickSettings() const {
    TickSettings t;
    t.letterFill = m_panel.chSymbFull.value();
    t.raised = m_state.settings.textRaised != 0;
    t.verseColour = static_cast<Colour>(m_state.settings.verseTextColor);
    t.activeColour = static_cast<Colour>(m_state.settings.activeTextColor);
    return t;
}

// Restores the panel from the settings. The order matters: the font list is filled and selected
// first, then FontList_Click() overwrites the bold and italic settings from check boxes not yet
// restored, and only then are the kept values put back, each followed by its handler.
void TextStylePanel::applySettings() {
    window::SettingsPanel& p = m_panel;
    auto& s = m_state.settings;
    // The handlers below write these fields themselves: the stored values are kept first.
    const bool bold = s.fontBold != 0;
    const bool italic = s.fontItalic != 0;
    const bool raised = s.textRaised != 0;
    const int pictureSize = s.pictureSizeIndex;
    const bool letterFill = s.letterFill != 0;

    p.chSymbFull.setValue(letterFill);  // a check box set by the program raises no Click
    if (m_placePicture) {
        m_placePicture();
    }

    {
        // Filling the list can change its current row, and FontList_Click() would then store that
        // font over the name that is read just below. The block ends with this scope, so the later
        // selection does reach the handler.
        const QSignalBlocker quiet(p.FontList);
        p.FontList->clear();
        for (const QString& family : QFontDatabase::families()) {
            if (!family.trimmed().isEmpty()) {
                p.FontList->addItem(family);
            }
        }
    }
    const QString stored = QString::fromStdString(
        settings::readExactText(m_state.userDataFolder, kFontNameKey, s.fontNameTrimmed(),
                                settings::SettingsRecord::kFontNameWidth));
    // A stored font that is no longer installed leaves this at 0, so the first family in the list
    // is taken.
    int found = 0;
    for (int i = 0; i < p.FontList->count(); ++i) {
        if (p.FontList->item(i)->text() == stored) {
            found = i;
            break;
        }
    }
    if (p.FontList->count() > 0) {
        if (p.FontList->currentRow() == found) {
            FontList_Click();  // selecting the selected entry again still runs the handling
        } else {
            p.FontList->setCurrentRow(found);
        }
        storeFontName(p.FontList->item(found)->text());
    }

    FontList_Click();
    // Setting the box runs no handler, so chBold_Click() is called by hand to write the flag back
    // and refresh the caption and samples; italic and raised follow the same pattern.
    p.chBold.setValue(bold);
    chBold_Click();
    p.chItalic.setValue(italic);
    chItalic_Click();
    p.chVolume.setValue(raised);
    chVolume_Click();
    // A damaged index counts as never chosen: two rows.
    const int rowIndex = s.rowCountIndex >= 0 && s.rowCountIndex <= 3 ? s.rowCountIndex : 0;
    // Setting the index a combo box already has sends no signal, so the handler is called directly
    // then; otherwise the change itself runs it.
    if (p.cmbRowText->currentIndex() == rowIndex) {
        cmbRowText_Click();
    } else {
        p.cmbRowText->setCurrentIndex(rowIndex);
    }
    if (m_pictureSize) {
        // A picture size outside 0 to 2 is passed on as 0.
        m_pictureSize(pictureSize >= 0 && pictureSize <= 2 ? pictureSize : 0);
    }
}

}  // namespace melodrix::playback
