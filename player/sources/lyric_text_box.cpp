/*
 * Turns stored song words into the text of an edit box and back into bytes for saving. The show
 * calls store the words with their encoding flag, convert them and remember the result in m_shown,
 * which textToSave compares with the box to tell edited words from untouched ones. Keeping words
 * replaces only the bytes and the flag, so the box changes at the next showKept.
 */
#include "player/sources/lyric_text_box.h"

#include <utility>

#include <QPlainTextEdit>

#include "player/settings/cp1251.h"

namespace melodrix::sources {

QString lyricBoxText(const std::string& panelText, bool utf8) {
    const QString text = utf8 ? QString::fromStdString(panelText)
                              : QString::fromStdString(settings::cp1251ToUtf8(panelText));
    QString shown;
    shown.reserve(text.size());
    // For "a\r\n\nb", the CR LF at 1 gives one LF, the LF at 3 is skipped, and the result is
    // "a\nb". A CR without an LF behind it is copied.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') && i + 1 < text.size() &&
            text[i + 1] == QLatin1Char('\n')) {
            shown += QLatin1Char('\n');
            ++i;
            // An edit box shows the LF that the panel adds behind a stored CR LF as nothing.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        } else {
            shown += text[i];
        }
    }
    return shown;
}

LyricTextBox& LyricTextBox::of(QPlainTextEdit& box) {
    if (auto* made = box.findChild<LyricTextBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *made;
    }
    return *new LyricTextBox(box);
}

LyricTextBox::LyricTextBox(QPlainTextEdit& box) : QObject(&box), m_box(box) {}

void LyricTextBox::showDiscText(std::string cp1251) {
    keepDiscText(std::move(cp1251));
    show();
}

void LyricTextBox::showKaraokeText(std::string utf8) {
    m_text = std::move(utf8);
    m_karaokeWords = true;
    show();
}

void LyricTextBox::keepDiscText(std::string cp1251) {
    m_text = std::move(cp1251);
    m_karaokeWords = false;
}

void LyricTextBox::showKept() { show(); }

void LyricTextBox::show() {
    m_shown = lyricBoxText(m_text, m_karaokeWords);
    m_box.setPlainText(m_shown);
}

std::string LyricTextBox::textToSave() const {
    const QString boxText = m_box.toPlainText();
    // Untouched words return as the stored bytes, because LFs dropped for display cannot be
    // rebuilt from the box.
    if (boxText == m_shown) return m_text;
    QString edited = boxText;
    edited.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return m_karaokeWords ? edited.toStdString() : settings::utf8ToCp1251(edited.toStdString());
}

}  // namespace melodrix::sources
