#include "player/files/ui/files_panel.h"

#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QWidget>

#include "platform/base/file_error.h"
#include "platform/grid/folder_lists.h"
#include "player/disc/disc_image.h"
#include "player/files/file_copy.h"
#include "player/files/file_pattern.h"
#include "player/files/file_search.h"
#include "player/files/file_sequence.h"
#include "player/files/lrc_words.h"
#include "player/files/play_list_folders.h"
#include "player/files/ui/away_from_window.h"
#include "player/files/working_copy.h"
#include "player/lyrics/file_bytes.h"
#include "player/lyrics/lyric_preview.h"
#include "player/settings/cp1251.h"
#include "player/settings/song_choices.h"
#include "player/sources/lyric_text_box.h"
#include "player/sources/search_run.h"
#include "player/sources/song_playback.h"
#include "player/sources/source_texts.h"
#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"
#include "player/window/slot_guard.h"

namespace melodrix::files {

namespace fs = std::filesystem;
using window::PlayState;

namespace {

const QString kNotFound = QString::fromUtf8(sources::kSongNotFound);
const QString kOverwriteTitle = QStringLiteral("Выбранная песни уже есть в выбранном каталоге.");
const QString kOverwrite = QStringLiteral("Перезаписать?");
const QString kDeleteTitle = QString::fromUtf8(sources::kDeleteTitle);
const QString kDelete = QString::fromUtf8(sources::kDeleteQuestion);

// How far the text search got, shown over the panels where the song's name goes.
QString searchProgress(int tested, int count) {
    return QStringLiteral("Поиск по тексту: %1 из %2").arg(tested).arg(count);
}

fs::path toPath(const QString& path) { return fs::path(path.toStdString()); }

// Entry `index` of `list` in `folder`, by the name it is stored under (which may not be the
// name shown).
fs::path listedFile(const QString& folder, const grid::FileList& list, int index) {
    return toPath(folder) / list.fileNameBytes(index).toStdString();
}

fs::path selectedFile(const QString& folder, const grid::FileList& list) {
    return listedFile(folder, list, list.listIndex());
}

QString nameRefusal(NameProblem problem) {
    QString why;
    switch (problem) {
        case NameProblem::Separator:
            why = QStringLiteral("в нём не может быть знаков «/» и «\\»");
            break;
        case NameProblem::Traversal:
            why = QStringLiteral("в нём не может быть «..»");
            break;
        case NameProblem::ControlCharacter:
            why = QStringLiteral("в нём не может быть управляющих символов");
            break;
        case NameProblem::OnlyDotsOrSpaces:
            why = QStringLiteral("оно не может состоять только из точек и пробелов");
            break;
        case NameProblem::None:
            break;
    }
    return QStringLiteral("Недопустимое имя плей-листа: %1.").arg(why);
}

QString copyFailure(const QString& what, const FileError& error) {
    return QStringLiteral("%1\n%2\n%3")
        .arg(what, QString::fromStdString(error.path().string()),
             QString::fromStdString(error.reason()));
}

void removeQuietly(const std::string& path) {
    std::error_code ignored;
    if (!path.empty()) {
        fs::remove(fs::path(path), ignored);
    }
}

// Song files larger than this (songs are far smaller) are read away from the window: reading and
// walking them may take longer than the window may stand still.
constexpr std::uintmax_t kLargeSongFileBytes = 256 * 1024;

bool isLargeFile(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    return !ec && size > kLargeSongFileBytes;
}

// The words preview of `file` as built (UTF-8, CR LF at row breaks): an LRC song's from its
// .lrc, a karaoke file's from itself. The preview is a courtesy: an unreadable file reads as
// empty and a strange one gives what the preview could make of it.
std::string previewText(const fs::path& file, const settings::TranslationTable& table) {
    const auto read = [file, table] {
        if (auto words = lrcSongWords(file)) return std::move(*words);
        return lyrics::previewKaraokeLyrics(lyrics::readFileOrEmpty(file), table).text;
    };
    return isLargeFile(file) ? awayFromWindow(read) : read();
}

// What the text search tests of a preview: the words as the lyric box gives them back (its
// paragraph ends, whichever character made them, as LF; no-break spaces as spaces), trimmed and
// in upper case. Got without the box, which would repaint the panel for every file.
QString searchableText(const std::string& preview) {
    const QString shown = sources::lyricBoxText(preview, true);
    QString text;
    text.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t c = shown[i].unicode();
        switch (c) {
            case u'\r':
                if (i + 1 < shown.size() && shown[i + 1] == QLatin1Char('\n')) ++i;
                text += QLatin1Char('\n');
                break;
            case QChar::ParagraphSeparator:
            case QChar::LineSeparator:
            case 0xFDD0:  // the beginning and end of a frame of a text document
            case 0xFDD1:
                text += QLatin1Char('\n');
                break;
            case QChar::Nbsp:
                text += QLatin1Char(' ');
                break;
            default:
                text += shown[i];
        }
    }
    return text.trimmed().toUpper();
}

}  // namespace

FilesPanel::FilesPanel(window::SettingsPanel& panel, window::SharedState& state, QObject* parent)
    : QObject(parent), m_panel(panel), m_state(state) {
    ask = sources::questionBox(&m_panel);
    tell = sources::messageBox(&m_panel);
    // Names left in cp1251 by Windows archives are listed too, decoded, and opened as stored.
    m_panel.File1->setNameDecoder([](const QByteArray& stored) {
        return QString::fromStdString(shownFileName(stored.toStdString()));
    });
    connectControls();
}

void FilesPanel::setPlayback(sources::SongPlayback* playback) {
    m_playback = playback;
    if (m_playback) {
        m_playback->setSequencing(sources::Source::KaraokeFiles, [this] { nextKarFile(); });
    }
}

void FilesPanel::connectControls() {
    window::SettingsPanel& p = m_panel;
    connect(p.Drive1, &grid::DriveList::Change, this,
            window::guarded(this, &FilesPanel::Drive1_Change));
    connect(p.Dir1, &grid::FolderList::Change, this,
            window::guarded(this, &FilesPanel::Dir1_Change));
    connect(p.File1, &grid::FileList::Click, this, window::guarded(this, &FilesPanel::File1_Click));
    connect(p.File1, &grid::FileList::DblClick, this,
            window::guarded(this, &FilesPanel::cmdPlayKarFile_Click));
    p.Check3.onClick(window::guarded([this] { Check3_Click(); }));
    p.Check4.onClick(window::guarded([this] { Check4_Click(); }));
    p.chkFindKar.onClick(window::guarded([this] { chkFindKar_Click(); }));
    // The search button stays down while the search runs; releasing it aborts.
    p.cmdFindKar.setRadio(true);
    p.cmdFindKar.onClick(window::guarded([this] { cmdFindKar_Click(); }));
    // Enter in the search box is a click on Find Lyric.
    connect(p.txtFindKar, &QLineEdit::returnPressed, this, [this] { m_panel.cmdFindKar.click(); });

    p.cmdPlayKarFile.widget()->setToolTip(QStringLiteral("Воспроизведение"));
    p.cmdPlayKarFile.onClick(window::guarded([this] { cmdPlayKarFile_Click(); }));

    p.cmdAddLyric[0].widget()->setToolTip(QString::fromUtf8(sources::kAddToPlayListTip));
    p.cmdAddLyric[0].onClick(window::guarded([this] { cmdAddLyric_Click(); }));
    p.cmdDelLyric[0].widget()->setToolTip(QString::fromUtf8(sources::kDeleteFromPlayListTip));
    p.cmdDelLyric[0].onClick(window::guarded([this] { cmdDelLyric_Click(); }));
    p.txtNewPLKar->setToolTip(QString::fromUtf8(sources::kNewPlayListTip));
    connect(p.lstPLKar, &QListWidget::itemClicked, this,
            window::guarded([this] { lstPLKar_Click(); }));
    connect(p.lstPLKar, &QListWidget::currentRowChanged, this, window::guarded([this](int row) {
                if (row >= 0) {
                    lstPLKar_Click();
                }
            }));
    connect(p.txtNewPLKar, &QLineEdit::textChanged, this,
            window::guarded([this] { txtNewPLKar_Change(); }));
}

std::string FilesPanel::playListRoot() const { return m_state.userDataFolder + kPlayListsFolder; }

bool FilesPanel::showFolder(const QString& folder) {
    window::SettingsPanel& p = m_panel;
    // Choosing the drive from here must not wander to its root first: Dir1 follows at once.
    m_showingFolder = true;
    p.Drive1->setDrive(folder);
    m_showingFolder = false;
    if (!p.Dir1->setPath(folder)) {
        return false;
    }
    return p.File1->setPath(folder);
}

// ---- Browser ---------------------------------------------------------------------------------

void FilesPanel::Drive1_Change() {
    if (m_showingFolder) {
        return;
    }
    // A drive without a readable medium leaves the browser where it was.
    if (!m_panel.Dir1->setPath(m_panel.Drive1->drive())) {
        showFolder(QString::fromStdString(m_state.currentFolder));
    }
}

void FilesPanel::Dir1_Change() {
    window::SettingsPanel& p = m_panel;
    showLyricText({});
    p.File1->setPath(p.Dir1->path());
    File1_Click();
    m_state.currentFolder = grid::withSeparator(p.Dir1->path()).toStdString();
    m_state.discImagePath = m_state.currentFolder + disc::kDiscImageFileName;
}

void FilesPanel::File1_Click() {
    window::SettingsPanel& p = m_panel;
    const int click = ++m_previewClicks;
    p.lbTxtLyric->clear();
    if (p.File1->listIndex() < 0) {
        return;
    }
    p.lbTxtLyric->setText(p.File1->fileName() + QString::fromUtf8(sources::nameLineSuffix(
                                                    selectedFile(p.Dir1->path(), *p.File1))));
    showLyricText({});
    p.txbLyric->repaint();
    const std::string text = previewText(selectedFile(p.Dir1->path(), *p.File1), m_state.table);
    // While a large file was read, a timer's handler may have chosen another file (or none)
    // and shown what goes with it.
    if (click != m_previewClicks) {
        return;
    }
    showLyricText(text);
    m_state.previousFolder = grid::withSeparator(p.File1->path()).toStdString();
}

void FilesPanel::Check3_Click() { showFolder(QString::fromStdString(playListRoot())); }

void FilesPanel::Check4_Click() { showFolder(QString::fromStdString(m_state.previousFolder)); }

void FilesPanel::chkFindKar_Click() {
    // Searching the words wants the words panel in view.
    if (!m_panel.cmdRight[0].value()) {
        m_panel.cmdRight[0].setValue(true);
    }
}

void FilesPanel::cmdFindKar_Click() {
    window::SettingsPanel& p = m_panel;
    grid::FileList* list = p.File1;
    if (!p.cmdFindKar.value()) {
        sources::SearchRun::askToStop(m_state, p.cmdFindKar);
        return;
    }
    if (m_state.busy || list->listCount() == 0) {
        return;
    }
    if (list->listIndex() < 0) {
        list->setListIndex(0);
    }
    const int selected = list->listIndex();
    const QString pattern = p.txtFindKar->text().trimmed().toUpper();
    if (pattern.isEmpty()) {
        p.cmdFindKar.setValue(false);
        return;
    }
    const bool byText = p.chkFindKar.value();
    // The words are tested without showing them; the search ends on the file it reached, as if
    // it had shown each one on the way.
    int reached = -1;
    int tested = 0;
    std::function<void()> progress;
    if (byText) {
        progress = [&] { p.lbTxtLyric->setText(searchProgress(tested, list->listCount())); };
    }
    sources::SearchRun run(m_state, p.cmdFindKar, progress);
    const auto test = [&](int i) {
        // Events let in by the poll may have changed the list under the search.
        if (i >= list->listCount()) {
            return false;
        }
        if (byText) {
            reached = i;
            ++tested;
            const fs::path file = listedFile(p.Dir1->path(), *list, i);
            return searchableText(previewText(file, m_state.table)).contains(pattern);
        }
        if (!list->item(i)->text().toUpper().contains(pattern)) {
            return false;
        }
        list->setListIndex(i);
        return true;
    };
    const auto pollAborted = [&] { return run.pollAborted(); };
    const SearchResult result = searchFileList(list->listCount(), selected, test, pollAborted);
    if (byText && reached >= 0 && reached < list->listCount()) {
        list->setListIndex(reached);
    }
    if (result.outcome == SearchOutcome::NotFound) {
        tell(kNotFound);
        if (!byText) {
            run.finish();
            p.cmdFindKar.setValue(false);
            return;
        }
    }
    // An aborted search finishes too: a busy flag left set would lock every panel.
    p.cmdFindKar.setValue(false);
    run.finish();
}

void FilesPanel::showLyricText(std::string text) {
    sources::LyricTextBox::of(*m_panel.txbLyric).showKaraokeText(std::move(text));
}

void FilesPanel::showStartFolder() {
    window::SettingsPanel& p = m_panel;
    p.File1->setPattern(QString::fromUtf8(kKaraokeFilePattern));
    const QString folder = QString::fromStdString(m_state.currentFolder);
    p.Drive1->setDrive(folder);
    p.Dir1->setPath(folder);
    p.File1->setPath(folder);
}

void FilesPanel::showKaraokeSource() {
    showLyricText({});
    File1_Click();
}

// ---- Play and sequencing ---------------------------------------------------------------------

void FilesPanel::cmdPlayKarFile_Click() {
    window::SettingsPanel& p = m_panel;
    // A timer's handler run while a large song is prepared starts no second one.
    if (p.File1->listIndex() < 0 || m_preparing) {
        return;
    }
    const std::string source = selectedFile(p.Dir1->path(), *p.File1).string();
    const std::string copy = workingCopyPath(m_state.userDataFolder, source);
    // The working copy itself is refused before anything is deleted: it would be destroyed.
    if (isWorkingCopy(copy, source) ||
        !matchesFilePattern(p.File1->fileName().toStdString(), kKaraokeFilePattern)) {
        if (m_playback) {
            m_playback->stopSequence();
        }
        return;
    }
    removeQuietly(m_workingCopy);
    m_workingCopy = copy;
    const bool words = hasLyricTimeline(copy);
    const bool paired = sources::isPairedSong(fs::path(source));  // MP3+G or LRC
    struct Prepared {
        lyrics::KaraokeLyrics lyrics;
        std::string identity;
        sources::PairedSong paired;
    };
    // The copy, the song's name by its bytes and, for a MIDI file, its words; the words come from
    // the copy, as the media device plays it.
    const auto prepare = [source, copy, words, paired, table = m_state.table,
                          folder = m_state.userDataFolder] {
        Prepared prepared;
        if (paired) {
            prepared.paired = sources::preparePairedSong(fs::path(source), folder);
            return prepared;
        }
        copyFileReplacing(fs::path(source), fs::path(copy));
        try {
            prepared.identity = settings::fileSongIdentity(fs::path(copy));
        } catch (const FileError&) {
            // Only the remembered key is lost; the song plays.
        }
        if (words) {
            prepared.lyrics =
                lyrics::extractKaraokeLyrics(lyrics::readFileOrEmpty(fs::path(copy)), table);
        }
        return prepared;
    };
    Prepared song;
    try {
        // A MIDI file too large to be a song is refused before anything loads it.
        if (const auto tooLarge = lyrics::songFileTooLarge(source); tooLarge && words) {
            throw FileError(source, *tooLarge);
        }
        m_preparing = true;
        const auto prepared = qScopeGuard([this] { m_preparing = false; });
        song = isLargeFile(fs::path(source)) ? awayFromWindow(prepare) : prepare();
    } catch (const FileError& error) {
        endSequence();
        tell(copyFailure(QStringLiteral("Не удалось подготовить песню к воспроизведению:"), error));
        return;
    }
    m_lyrics = std::move(song.lyrics);
    m_paired = std::move(song.paired);
    if (paired) {
        m_workingCopy = m_paired.playFile.string();
    }
    if (!m_playback) {
        return;
    }
    if (paired) {
        m_playback->layOutRows(m_paired.words.longest);
        m_playback->startPlayback(m_paired.toStart(p.File1->fileName().toStdString()));
        return;
    }
    if (words) {
        m_playback->layOutRows(m_lyrics.longest);
    }
    m_playback->startPlayback({.file = copy,
                               .name = p.File1->fileName().toStdString(),
                               .identity = std::move(song.identity),
                               .events = &m_lyrics.events,
                               .rows = &m_lyrics.rows,
                               .source = sources::Source::KaraokeFiles});
}

void FilesPanel::nextKarFile() {
    window::SettingsPanel& p = m_panel;
    if (!m_playback || m_playback->playState() != PlayState::Wait) {
        return;
    }
    const auto next = nextFileIndex(p.File1->listIndex(), p.File1->listCount(),
                                    p.chAutoPlayKar.value(), p.chCiklPlayKar.value());
    if (!next) {
        endSequence();
        return;
    }
    p.File1->setListIndex(*next);
    if (m_playback) {
        m_playback->clipStep();
    }
    removeQuietly(m_workingCopy);
    cmdPlayKarFile_Click();
}

void FilesPanel::showKaraokeColumn() {
    const QWidget* focus = QApplication::focusWidget();
    // Each setting raises the button's Click, which lays the panel out as a user's click does.
    m_panel.cmdLeft[0].setValue(true);
    m_panel.cmdFixSource.setValue(true);
    // The focus was on a control now hidden (the disc grid): Qt passes it on to the next
    // control, the words' text box, where the singer's keys would be typed while the panel
    // stays up beside a singers' screen. The songs take it instead.
    if (focus != nullptr && m_panel.isAncestorOf(focus) && !focus->isVisible()) {
        m_panel.focusSongList();
    }
}

bool FilesPanel::showFromOutside(const fs::path& folder) {
    showKaraokeColumn();
    return showFolder(QFile::decodeName(QByteArray::fromStdString(folder.native())));
}

bool FilesPanel::playFromOutside(const fs::path& file) {
    if (!showFromOutside(file.parent_path())) {
        return false;
    }
    const int index =
        m_panel.File1->indexOfFile(QByteArray::fromStdString(file.filename().native()));
    if (index < 0) {
        return false;
    }
    m_panel.File1->setListIndex(index);
    cmdPlayKarFile_Click();
    return true;
}

void FilesPanel::endSequence() {
    if (m_playback) {
        m_playback->endSequence();
        return;
    }
    m_panel.show();
    m_panel.raise();
}

// ---- Play-list folders -----------------------------------------------------------------------

void FilesPanel::readFileSys(const std::string& folder) {
    for (const std::string& name : subfolderNames(fs::path(folder))) {
        sources::insertSorted(m_panel.lstPLKar, QString::fromStdString(name));
    }
}

void FilesPanel::lstPLKar_Click() {
    if (m_nameGuard) {
        return;
    }
    m_nameGuard = 1;
    if (const QListWidgetItem* item = m_panel.lstPLKar->currentItem()) {
        m_panel.txtNewPLKar->setText(item->text());
    }
    m_nameGuard = 0;
}

void FilesPanel::txtNewPLKar_Change() {
    if (m_nameGuard) {
        return;
    }
    m_nameGuard = 1;
    if (m_panel.lstPLKar->currentRow() >= 0) {
        m_panel.lstPLKar->setCurrentRow(-1);
    }
    m_nameGuard = 0;
}

void FilesPanel::cmdAddLyric_Click() {
    window::SettingsPanel& p = m_panel;
    if (p.File1->listIndex() < 0) {
        return;
    }
    const fs::path source = selectedFile(p.File1->path(), *p.File1);
    const QListWidgetItem* chosen =
        p.lstPLKar->currentRow() >= 0 ? p.lstPLKar->currentItem() : nullptr;
    const PlayListTarget target =
        playListTarget(fs::path(playListRoot()), chosen ? chosen->text().toStdString() : "",
                       p.txtNewPLKar->text().toStdString(), p.File1->fileName().toStdString());
    if (target.problem != NameProblem::None) {
        tell(nameRefusal(target.problem));
        return;
    }
    // Adding a list's own song to that list: deleting "the existing file" would lose it.
    if (isSameFile(source, target.file)) {
        tell(QStringLiteral("Эта песня уже есть в этом плей-листе."));
        return;
    }
    std::error_code ec;
    if (fs::exists(target.file, ec)) {
        if (!ask(kOverwriteTitle, kOverwrite)) {
            return;
        }
        fs::remove(target.file, ec);
    }
    try {
        copyIntoPlayList(source, target);
    } catch (const FileError& error) {
        tell(copyFailure(QStringLiteral("Не удалось добавить песню в плей-лист:"), error));
    }
    p.lstPLKar->clear();
    readFileSys(playListRoot());
}

void FilesPanel::cmdDelLyric_Click() {
    window::SettingsPanel& p = m_panel;
    if (p.File1->listIndex() < 0) {
        return;
    }
    const fs::path root(playListRoot());
    const fs::path folder = toPath(p.File1->path());
    const fs::path file = selectedFile(p.File1->path(), *p.File1);
    if (!liesInPlayList(root, file) || !ask(kDeleteTitle, kDelete)) {
        return;
    }
    // From here a failing step ends the deletion silently; what was done stays done.
    std::error_code ec;
    if (!fs::remove(file, ec) || ec) {
        return;
    }
    p.File1->refresh();
    if (p.File1->listCount() == 0) {
        if (!removeEmptyPlayList(root, folder)) {
            return;
        }
        Check3_Click();
        p.lstPLKar->clear();
        readFileSys(playListRoot());
    }
    showLyricText({});
    p.lbTxtLyric->clear();
    p.lbTxtLyric->repaint();
    p.File1->refresh();
}

}  // namespace melodrix::files
