/*
 * Handles the settings panel's karaoke side: browsing folders, searching, playing a chosen file
 * and keeping play lists as folders of copied songs. Folder changes run from Drive1 to Dir1 to
 * File1, and File1_Click turns the selected row into a word preview. Playing copies the file to a
 * working path, takes the words from that copy and hands them to the FilePlayback, which calls
 * back into nextKarFile to move on. The handlers share folders, play state and a busy flag through
 * m_state, and use small guard flags so that controls updating each other do not loop.
 */
#include "files_panel.h"

#include <filesystem>
#include <system_error>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QWidget>

#include "cp1251.h"
#include "file_bytes.h"
#include "file_copy.h"
#include "file_error.h"
#include "file_pattern.h"
#include "file_search.h"
#include "file_sequence.h"
#include "folder_lists.h"
#include "lyric_preview.h"
#include "play_list_folders.h"
#include "file_playback.h"
#include "settings_panel.h"
#include "shared_state.h"
#include "working_copy.h"

namespace melodrix::files {

namespace fs = std::filesystem;
using shell::PlayState;

namespace {

const QString kFindCaption = QStringLiteral("Find Lyric");
const QString kAbortCaption = QStringLiteral("Abort Find");
const QString kNotFound = QStringLiteral("Песня не найдена");
const QString kOverwriteTitle = QStringLiteral("Выбранная песни уже есть в выбранном каталоге.");
const QString kOverwrite = QStringLiteral("Перезаписать?");
const QString kDeleteTitle = QStringLiteral("Удаление песни из плей-листа");
const QString kDelete = QStringLiteral("Удалить?");

// toStdString gives UTF-8 bytes, the same form in which the folders in SharedState are written by
// this class and read back with fromStdString.
fs::path toPath(const QString& path) {
    return fs::path(path.toStdString());
}

// Callers test for None first: it would leave the reason blank in the finished sentence. With no
// default branch in the switch, a compiler can warn when a new NameProblem value has no text here.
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

// The three values go into one arg call on purpose. Chained calls would scan the text already
// inserted, so a path containing something like %2 would be taken for a placeholder.
QString copyFailure(const QString& what, const FileError& error) {
    return QStringLiteral("%1\n%2\n%3")
        .arg(what, QString::fromStdString(error.path().string()),
             QString::fromStdString(error.reason()));
}

// Suits clean-up where the file may already be gone: the error_code overload reports instead of
// throwing, and the result is dropped. The path is empty until a first song has been prepared,
// hence the test.
void removeQuietly(const std::string& path) {
    std::error_code ignored;
    if (!path.empty()) {
        fs::remove(fs::path(path), ignored);
    }
}

// Inserts `name` where a list sorted without regard to letter case wants it.
void insertSorted(QListWidget* list, const QString& name) {
    // With Abba and Queen in the list, kino passes Abba, stops at Queen and goes in at index 1. An
    // equal name is passed too, so a duplicate lands after the one already there.
    int at = 0;
    while (at < list->count() &&
           QString::compare(list->item(at)->text(), name, Qt::CaseInsensitive) <= 0) {
        ++at;
    }
    list->insertItem(at, name);
}

}  // namespace

// The three callbacks are filled before connectControls, because the handlers call them without
// testing for an empty function. A replacement must be callable too, or std::function throws.
FilesPanel::FilesPanel(shell::SettingsPanel& panel, shell::SharedState& state, QObject* parent)
    : QObject(parent), m_panel(panel), m_state(state) {
    ask = [this](const QString& title, const QString& question) {
        // Any answer but Yes counts as a refusal, so the callers need to handle just two outcomes.
        return QMessageBox::question(&m_panel, title, question,
                                     QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    tell = [this](const QString& text) {
        QMessageBox::information(&m_panel, QStringLiteral("Melodrix"), text);
    };
    showLyricText = [this](const std::string& text) {
        QString shown = QString::fromStdString(settings::cp1251ToUtf8(text));
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_panel.txbLyric->setPlainText(shown);
    };
    connectControls();
}

// Null is accepted and leaves the panel preparing songs without starting them. The callback given
// to the playback holds this, so it must not be called once the panel is gone.
void FilesPanel::setPlayback(FilePlayback* playback) {
    m_playback = playback;
    if (m_playback) {
        m_playback->setKaraokeSequencing([this] { nextKarFile(); });
    }
}

// Only the addresses are kept, so both variables must outlive the panel's use of them. Values held
// in the panel's own flags are not carried over.
void FilesPanel::shareFlags(bool& searchAbort, int& switchUpdate) {
    m_searchAbort = &searchAbort;
    m_switchUpdate = &switchUpdate;
}

// Runs once, from the constructor. A second run would connect the signals again and make their
// handlers act twice per event.
void FilesPanel::connectControls() {
    shell::SettingsPanel& p = m_panel;
    connect(p.Drive1, &grid::DriveList::Change, this, &FilesPanel::Drive1_Change);
    connect(p.Dir1, &grid::FolderList::Change, this, &FilesPanel::Dir1_Change);
    connect(p.File1, &grid::FileList::Click, this, &FilesPanel::File1_Click);
    connect(p.File1, &grid::FileList::DblClick, this, &FilesPanel::cmdPlayKarFile_Click);
    p.Check3.onClick([this] { Check3_Click(); });
    p.Check4.onClick([this] { Check4_Click(); });
    p.chkFindKar.onClick([this] { chkFindKar_Click(); });
    // The search button stays down while the search runs; releasing it aborts.
    p.cmdFindKar.setRadio(true);
    p.cmdFindKar.onClick([this] { cmdFindKar_Click(); });

    p.cmdPlayKarFile.widget()->setToolTip(QStringLiteral("Воспроизведение"));
    p.cmdPlayKarFile.onClick([this] { cmdPlayKarFile_Click(); });
    p.chAutoPlayKar.widget()->setToolTip(QStringLiteral("Автовоспроизведение"));
    p.chAutoPlayKar.onClick([this] { chAutoPlayKar_Click(); });
    p.chCiklPlayKar.widget()->setToolTip(QStringLiteral("Воспроизведение по циклу"));
    p.chCiklPlayKar.onClick([this] { chCiklPlayKar_Click(); });
    // Endless play is open exactly while auto play is on; both start off.
    p.chCiklPlayKar.setEnabled(p.chAutoPlayKar.value());
    p.chCiklPlay.setEnabled(p.chAutoPlayKar.value());

    p.cmdAddLyric[0].widget()->setToolTip(QStringLiteral("Добавить песню в плей-лист"));
    p.cmdAddLyric[0].onClick([this] { cmdAddLyric_Click(); });
    p.cmdDelLyric[0].widget()->setToolTip(QStringLiteral("Удалить песню из плей-листа"));
    p.cmdDelLyric[0].onClick([this] { cmdDelLyric_Click(); });
    p.txtNewPLKar->setToolTip(QStringLiteral("Поле ввода нового плей-листа"));
    connect(p.lstPLKar, &QListWidget::itemClicked, this, [this] { lstPLKar_Click(); });
    // itemClicked misses moves made with the keyboard, and this signal misses a click on the row
    // that is already current, so both are connected. Row -1 means the selection was dropped and
    // there is no name to copy.
    connect(p.lstPLKar, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            lstPLKar_Click();
        }
    });
    connect(p.txtNewPLKar, &QLineEdit::textChanged, this, [this] { txtNewPLKar_Change(); });
}

// The two parts are joined as plain text, so the separator between them has to be in one of the
// parts already.
std::string FilesPanel::playListRoot() const {
    return m_state.userDataFolder + kPlayListsFolder;
}

bool FilesPanel::showFolder(const QString& folder) {
    shell::SettingsPanel& p = m_panel;
    // Choosing the drive from here must not wander to its root first: Dir1 follows at once.
    m_showingFolder = true;
    p.Drive1->setDrive(folder);
    m_showingFolder = false;
    // Each control is moved only if the one before it accepted the folder, so false can mean that
    // Drive1 and perhaps Dir1 have already moved.
    if (!p.Dir1->setPath(folder)) {
        return false;
    }
    return p.File1->setPath(folder);
}

// ---- Browser ---------------------------------------------------------------------------------

void FilesPanel::Drive1_Change() {
    // setDrive in showFolder raises this signal while the flag is up. Without the return, Dir1
    // would first load the drive's own folder and then the one really wanted.
    if (m_showingFolder) {
        return;
    }
    // A drive without a readable medium leaves the browser where it was.
    if (!m_panel.Dir1->setPath(m_panel.Drive1->drive())) {
        showFolder(QString::fromStdString(m_state.currentFolder));
    }
}

void FilesPanel::Dir1_Change() {
    shell::SettingsPanel& p = m_panel;
    showLyricText({});
    p.File1->setPath(p.Dir1->path());
    // File1 must already point at the new folder here, since File1_Click reads its selection. With
    // no row selected the call just clears the song label and leaves previousFolder alone.
    File1_Click();
    // The trailing separator matters: the next line appends a bare file name, so /music/kar
    // becomes /music/kar/ and then /music/kar/rmidi.img.
    m_state.currentFolder = grid::withSeparator(p.Dir1->path()).toStdString();
    m_state.discImagePath = m_state.currentFolder + "rmidi.img";
}

void FilesPanel::File1_Click() {
    shell::SettingsPanel& p = m_panel;
    p.lbTxtLyric->clear();
    if (p.File1->listIndex() < 0) {
        return;
    }
    p.lbTxtLyric->setText(p.File1->fileName());
    showLyricText({});
    // Paints the emptied box at once, so the last song's words are not left on screen while the
    // new file is read.
    p.txbLyric->repaint();
    // The preview is a courtesy: an unreadable or strange file shows no words.
    try {
        const fs::path file = toPath(grid::withSeparator(p.Dir1->path()) + p.File1->fileName());
        showLyricText(
            lyrics::previewKaraokeLyrics(lyrics::readFileOrEmpty(file), m_state.table).text);
    } catch (const std::exception&) {
    }
    // Reached only with a file selected, so this remembers the last folder where a song was
    // picked, not merely one passed through. Check4_Click goes back to it.
    m_state.previousFolder = grid::withSeparator(p.File1->path()).toStdString();
}

void FilesPanel::Check3_Click() {
    showFolder(QString::fromStdString(playListRoot()));
}

void FilesPanel::Check4_Click() {
    showFolder(QString::fromStdString(m_state.previousFolder));
}

void FilesPanel::chkFindKar_Click() {
    // Searching the words wants the words panel in view.
    if (!m_panel.cmdRight[0].value()) {
        m_panel.cmdRight[0].setValue(true);
    }
}

void FilesPanel::cmdFindKar_Click() {
    shell::SettingsPanel& p = m_panel;
    grid::FileList* list = p.File1;
    // This branch also runs nested inside a search: the poll below lets the button's release
    // through, the flag is raised here, and the outer call sees it and finishes the clean-up.
    if (!p.cmdFindKar.value()) {
        p.cmdFindKar.setCaption(kFindCaption);
        *m_searchAbort = true;
        return;
    }
    if (m_state.busy || list->listCount() == 0) {
        return;
    }
    // Gives the search a valid starting row, so selected is never negative below.
    if (list->listIndex() < 0) {
        list->setListIndex(0);
    }
    const int selected = list->listIndex();
    // Both sides of the comparison are upper-cased, so a typed "song" becomes SONG and is found in
    // "My Song.kar". A pattern of blanks trims to nothing and ends the search before the busy flag
    // is set.
    const QString pattern = p.txtFindKar->text().trimmed().toUpper();
    if (pattern.isEmpty()) {
        p.cmdFindKar.setValue(false);
        return;
    }
    // Events are processed during the search, so other handlers can run in the middle of it. The
    // flag makes a second search return early and must be lowered on each way out from here.
    m_state.busy = true;
    *m_searchAbort = false;
    p.cmdFindKar.setCaption(kAbortCaption);

    const bool byText = p.chkFindKar.value();
    const auto test = [&](int i) {
        // Events let in by the poll may have changed the list under the search.
        if (i >= list->listCount()) {
            return false;
        }
        if (byText) {
            // The words are read from the box, not from the file, so the row's preview has to be
            // in txbLyric by the time setListIndex returns. As a result the selection travels with
            // a word search.
            list->setListIndex(i);
            return p.txbLyric->toPlainText().trimmed().toUpper().contains(pattern);
        }
        if (!list->item(i)->text().toUpper().contains(pattern)) {
            return false;
        }
        // A name search selects a row only on a match, so until then the user's selection stays
        // where it was.
        list->setListIndex(i);
        return true;
    };
    // processEvents is what lets a click on the button arrive while this loop holds the thread;
    // the flag is read after it so that a release just delivered counts at once.
    const auto pollAborted = [this] {
        QCoreApplication::processEvents();
        return *m_searchAbort;
    };
    const SearchResult result =
        searchFileList(list->listCount(), selected, test, pollAborted);
    if (result.outcome == SearchOutcome::NotFound) {
        tell(kNotFound);
        if (!byText) {
            m_state.busy = false;
            p.cmdFindKar.setValue(false);
            return;
        }
    }
    // An aborted search finishes too: a busy flag left set would lock every panel.
    p.cmdFindKar.setValue(false);
    *m_searchAbort = false;
    m_state.busy = false;
}

void FilesPanel::showKaraokeSource() {
    showLyricText({});
    File1_Click();
}

// ---- Play and sequencing ---------------------------------------------------------------------

void FilesPanel::cmdPlayKarFile_Click() {
    shell::SettingsPanel& p = m_panel;
    if (p.File1->listIndex() < 0) {
        return;
    }
    const std::string source =
        (grid::withSeparator(p.Dir1->path()) + p.File1->fileName()).toStdString();
    const std::string copy = workingCopyPath(m_state.userDataFolder, source);
    // The working copy itself is refused before anything is deleted: it would be destroyed.
    if (isWorkingCopy(copy, source) ||
        !matchesFilePattern(p.File1->fileName().toStdString(), kKaraokeFilePattern)) {
        m_state.playState = PlayState::Stop;
        return;
    }
    removeQuietly(m_state.mediaFilePath);
    m_state.playState = PlayState::Play;
    // Recorded before the copy is made, so whatever a failed copy leaves behind is removed when
    // the next song is prepared.
    m_state.mediaFilePath = copy;
    try {
        // A MIDI file too large to be a song is refused before anything loads it.
        if (const auto tooLarge = lyrics::songFileTooLarge(source); tooLarge && hasLyricTimeline(copy)) {
            throw FileError(source, *tooLarge);
        }
        copyFileReplacing(fs::path(source), fs::path(copy));
    } catch (const FileError& error) {
        endSequence();
        tell(copyFailure(QStringLiteral("Не удалось подготовить песню к воспроизведению:"), error));
        return;
    }
    if (hasLyricTimeline(copy)) {
        // The words come from the copy, as the media device plays it.
        m_lyrics = lyrics::extractKaraokeLyrics(lyrics::readFileOrEmpty(fs::path(copy)),
                                                m_state.table);
        if (m_playback) {
            m_playback->layOutRows(m_lyrics.longest);
        }
    } else {
        // WAV and MP3 files land here; clearing the tables keeps the previous song's words from
        // being shown over them.
        m_lyrics = {};
    }
    if (!m_playback) {
        m_state.playState = PlayState::Stop;
        return;
    }
    m_playback->startPlayback(m_lyrics.events, m_lyrics.rows);
}

void FilesPanel::nextKarFile() {
    shell::SettingsPanel& p = m_panel;
    // Acts only in the Wait state, so a call that arrives after a stop, or while a song is
    // playing, starts nothing.
    if (m_state.playState != PlayState::Wait) {
        return;
    }
    // The row and both switches are read afresh at each step, so a change made during a song takes
    // effect when it ends.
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
    removeQuietly(m_state.mediaFilePath);
    cmdPlayKarFile_Click();
}

// Common end for a finished sequence and a failed preparation: the state goes to Stop before the
// background is parked, and the panel comes back to the front so the user can choose again.
void FilesPanel::endSequence() {
    m_state.playState = PlayState::Stop;
    if (m_playback) {
        m_playback->parkBackground();
    }
    m_panel.show();
    m_panel.raise();
}

void FilesPanel::chAutoPlayKar_Click() {
    // The flag is shared with the disc side. While either handler is copying its state to the twin
    // switch, a click raised by that change returns here instead of echoing back.
    if (*m_switchUpdate) {
        return;
    }
    *m_switchUpdate = 1;
    shell::SettingsPanel& p = m_panel;
    const bool autoPlay = p.chAutoPlayKar.value();
    p.chCiklPlayKar.setEnabled(autoPlay);
    p.chCiklPlay.setEnabled(autoPlay);
    p.chAutoPlay.setValue(autoPlay);
    *m_switchUpdate = 0;
}

void FilesPanel::lbChAutoPlayKar_Click() {
    // The handler copies the switch's state and does not flip it, so running it more than once for
    // one click gives the same result.
    m_panel.chAutoPlayKar.setValue(!m_panel.chAutoPlayKar.value());
    chAutoPlayKar_Click();
}

void FilesPanel::chCiklPlayKar_Click() {
    if (*m_switchUpdate) {
        return;
    }
    *m_switchUpdate = 1;
    m_panel.chCiklPlay.setValue(m_panel.chCiklPlayKar.value());
    *m_switchUpdate = 0;
}

// ---- Play-list folders -----------------------------------------------------------------------

void FilesPanel::readFileSys(const std::string& folder) {
    for (const std::string& name : subfolderNames(fs::path(folder))) {
        insertSorted(m_panel.lstPLKar, QString::fromStdString(name));
    }
}

void FilesPanel::lstPLKar_Click() {
    if (m_nameGuard) {
        return;
    }
    // setText raises textChanged, and txtNewPLKar_Change would then drop the very row that was
    // clicked. The guard keeps the row selected with its name in the field.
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
    // Typing a name drops the chosen row, so an old selection cannot compete with the new name
    // when a song is added.
    if (m_panel.lstPLKar->currentRow() >= 0) {
        m_panel.lstPLKar->setCurrentRow(-1);
    }
    m_nameGuard = 0;
}

void FilesPanel::cmdAddLyric_Click() {
    shell::SettingsPanel& p = m_panel;
    if (p.File1->listIndex() < 0) {
        return;
    }
    const fs::path source = toPath(grid::withSeparator(p.File1->path()) + p.File1->fileName());
    const QListWidgetItem* chosen =
        p.lstPLKar->currentRow() >= 0 ? p.lstPLKar->currentItem() : nullptr;
    const PlayListTarget target =
        playListTarget(fs::path(playListRoot()), chosen ? chosen->text().toStdString() : "",
                       p.txtNewPLKar->text().toStdString(), p.File1->fileName().toStdString());
    // Checked before the disk is touched, so a refused name leaves files and lists as they were.
    if (target.problem != NameProblem::None) {
        tell(nameRefusal(target.problem));
        return;
    }
    // Adding a list's own song to that list: deleting "the existing file" would lose it.
    if (isSameFile(source, target.file)) {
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
    // The list is read again because the copy may have gone into a new play list. This also
    // happens after a failed copy, so the names shown match the disk.
    p.lstPLKar->clear();
    readFileSys(playListRoot());
}

void FilesPanel::cmdDelLyric_Click() {
    shell::SettingsPanel& p = m_panel;
    if (p.File1->listIndex() < 0) {
        return;
    }
    const fs::path root(playListRoot());
    const fs::path folder = toPath(p.File1->path());
    const fs::path file = folder / p.File1->fileName().toStdString();
    // The location is tested first, so a song outside the play-list folders is left alone without
    // even a question.
    if (!liesInPlayList(root, file) || !ask(kDeleteTitle, kDelete)) {
        return;
    }
    // From here a failing step ends the deletion silently; what was done stays done.
    std::error_code ec;
    // remove returns false without an error when the file was not there, so the result is tested
    // as well as the code.
    if (!fs::remove(file, ec) || ec) {
        return;
    }
    // The count below must reflect the deletion; before the refresh the removed song would still
    // be listed and an emptied play list would go unnoticed.
    p.File1->refresh();
    if (p.File1->listCount() == 0) {
        if (!removeEmptyPlayList(root, folder)) {
            return;
        }
        // The browser still points at the folder just removed, so it is moved to the play-list
        // root before the names are read again.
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
