// The lyric text box txbLyric that both sources fill: the words as built (a disc song's in
// cp1251, a karaoke file's in UTF-8), shown with CR LF as one line break, and what Save Lyric
// writes of them.
#pragma once

#include <string>

#include <QObject>
#include <QString>

class QPlainTextEdit;

namespace melodrix::sources {

// How txbLyric shows a panel text (cp1251, or UTF-8 when `utf8`): a CR LF is one line break
// and an extra LF right after it adds none, as a system edit box shows it.
QString lyricBoxText(const std::string& panelText, bool utf8 = false);

class LyricTextBox : public QObject {
    Q_OBJECT
public:
    // The one text of `box`, made at the first call and living as long as the box.
    static LyricTextBox& of(QPlainTextEdit& box);

    // Shows a disc song's words (cp1251) or a karaoke file's (UTF-8; empty clears).
    void showDiscText(std::string cp1251);
    void showKaraokeText(std::string utf8);
    // A text search keeps each song's words without showing them; showKept() shows the last.
    void keepDiscText(std::string cp1251);
    void showKept();

    // The words as built, and whether they are a karaoke file's (UTF-8).
    const std::string& text() const { return m_text; }
    bool karaokeWords() const { return m_karaokeWords; }
    // What Save Lyric writes: the words as built unless the user edited the box, whose lines
    // then end in CR LF, in the words' own encoding.
    std::string textToSave() const;

private:
    explicit LyricTextBox(QPlainTextEdit& box);
    void show();

    QPlainTextEdit& m_box;
    std::string m_text;
    bool m_karaokeWords = false;
    QString m_shown;  // what the box was given, to tell the user's edits
};

}  // namespace melodrix::sources
