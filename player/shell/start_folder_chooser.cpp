#include "player/shell/start_folder_chooser.h"

#include <optional>
#include <system_error>

#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include "platform/base/file_error.h"
#include "platform/grid/folder_lists.h"
#include "player/disc/disc_image.h"
#include "player/disc/song_index.h"
#include "player/settings/cp1251.h"
#include "player/settings/exact_text.h"
#include "player/settings/translation_table.h"
#include "player/shell/first_run_setup.h"
#include "player/window/decor.h"
#include "player/window/label_drag.h"
#include "player/window/slot_guard.h"
#include "player/window/window_placement.h"

namespace melodrix::shell {

namespace fs = std::filesystem;

namespace {

// The song index of the user data folder, whose header stores the disc folder.
disc::SongIndexFile songIndex(const std::string& userDataFolder) {
    return disc::SongIndexFile(fs::path(userDataFolder) / disc::kSongIndexFileName);
}

// At least one ordinary, not hidden file directly in `folder`; failures count as none.
bool holdsFiles(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] != '.' && it->is_regular_file(ec)) {
            return true;
        }
    }
    return false;
}

std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

const QColor StartFolderChooser::kGreen{0, 255, 0};
const QColor StartFolderChooser::kRed{255, 0, 0};
const QString StartFolderChooser::kDiscFound = QStringLiteral("Воспроизведение LG-диска возможно");
const QString StartFolderChooser::kNoDisc = QStringLiteral("Даная папка не содержит LG-файла");

StartFolderChooser::StartFolderChooser(window::SharedState& state, fs::path programDataFolder,
                                       std::function<void()> openMainWindow,
                                       std::function<void()> endProgram, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_programData(std::move(programDataFolder)),
      m_openMainWindow(std::move(openMainWindow)),
      m_endProgram(std::move(endProgram)) {
    setObjectName(QStringLiteral("lgForm"));
    setWindowTitle(QStringLiteral("Melodrix"));
    // A real top-level: a parentless tool window gets no view under some compositors
    // (weston's Xwayland), and the program would run with nothing on screen.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    setStyleSheet(window::decor::listStyleSheet());
    m_drag = new window::LabelDrag(this, true, this);

    for (int i : {0, 1}) {
        auto* title = new QLabel(QStringLiteral("Melodrix"), this);
        title->setObjectName(QStringLiteral("LabelMove%1").arg(i));
        title->setAlignment(Qt::AlignCenter);
        title->setGeometry(i == 0 ? 2 : 0, i == 0 ? 10 : 8, kWidth, 38);
        // The window's stylesheet sets the labels' type, so the title's goes there too.
        title->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;"
                           "font-family: 'DejaVu Serif'; font-size: 30px;"
                           "font-weight: bold; font-style: italic;")
                .arg(i == 0 ? QStringLiteral("#2040E0") : QStringLiteral("#E82020")));
        m_drag->attach(title);
    }
    auto* version = new QLabel(QStringLiteral("v1.2 Video for LG Karaoke 3.11"), this);
    version->setObjectName(QStringLiteral("LabelMove3"));
    version->setGeometry(0, 46, kWidth, 16);
    version->setAlignment(Qt::AlignCenter);
    version->setStyleSheet(
        QStringLiteral("color: #FFFF00; font-size: 11px; background: transparent;"));
    m_drag->attach(version);

    Label1 = new QLabel(QStringLiteral("Выбор стартового каталога"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 68, kWidth - 16, 18);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(
        QStringLiteral("color: #D8DEE8; font-size: 11px; font-weight: bold;"
                       "background: transparent;"));

    Drive1 = new grid::DriveList(this);
    Drive1->setGeometry(12, 92, kWidth - 24, 22);
    Dir1 = new grid::FolderList(this);
    Dir1->setGeometry(12, 118, kWidth - 24, 120);
    // Only tells whether the folder holds the disc image: kept out of sight.
    File1 = new grid::FileList(this);
    File1->setGeometry(kWidth + 100, 0, 100, 60);
    File1->setFocusPolicy(Qt::NoFocus);

    cmdButt1 = window::createPushButton(this);
    cmdButt1.setCaption(QStringLiteral("OK"));
    cmdButt1.widget()->move(34, 248);
    cmdButt2 = window::createPushButton(this);
    cmdButt2.setCaption(QStringLiteral("End Program"));
    cmdButt2.widget()->move(kWidth - 34 - 79, 248);

    connect(Dir1, &grid::FolderList::Change, this,
            window::guarded(this, &StartFolderChooser::Dir1_Change));
    connect(Drive1, &grid::DriveList::Change, this,
            window::guarded(this, &StartFolderChooser::Drive1_Change));
    cmdButt1.onClick(window::guarded([this] { cmdButt1_Click(); }));
    cmdButt2.onClick(window::guarded([this] { cmdButt2_Click(); }));
}

void StartFolderChooser::open() {
    File1->setPattern(QString::fromUtf8(disc::kDiscImageFileName));
    const std::string discFolder = settings::readExactText(
        m_state.userDataFolder, disc::kDiscFolderKey,
        songIndex(m_state.userDataFolder).discFolder(), disc::kDiscFolderWidth);
    m_state.currentFolder =
        !discFolder.empty() && holdsFiles(discFolder) ? discFolder : m_state.userDataFolder;
    const QString current = QString::fromStdString(m_state.currentFolder);
    Drive1->setDrive(current);
    Dir1->setPath(current);
    File1->setPath(current);
    window::centreWindow(this);
    Dir1->setFocus(Qt::OtherFocusReason);
    show();
}

void StartFolderChooser::showStatus(bool discFound) {
    Label1->setText(discFound ? kDiscFound : kNoDisc);
    Label1->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; font-weight: bold;"
                                         "background: transparent;")
                              .arg((discFound ? kGreen : kRed).name()));
}

void StartFolderChooser::Dir1_Change() {
    File1->setPath(Dir1->path());
    if (File1->listCount() == 0) {
        showStatus(false);
        return;
    }
    m_state.currentFolder = utf8(grid::withSeparator(File1->path()));
    // The image's name is matched without regard to letter case.
    const auto image = settings::findFileNoCase(m_state.currentFolder, disc::kDiscImageFileName);
    showStatus(image && disc::isUsableDiscImage(*image));
}

void StartFolderChooser::Drive1_Change() {
    if (Dir1->setPath(Drive1->drive()) && File1->setPath(Dir1->path())) {
        return;
    }
    // A drive that cannot be read leads back to the user data folder's drive, once: should
    // that one fail too, the lists stay as they are rather than loop.
    if (m_inDriveFallback) {
        return;
    }
    m_inDriveFallback = true;
    m_state.currentFolder = m_state.userDataFolder;
    Drive1->setDrive(QString::fromStdString(m_state.userDataFolder));
    if (Dir1->setPath(Drive1->drive())) {
        File1->setPath(Dir1->path());
    }
    m_inDriveFallback = false;
}

namespace {

QString pathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

QString refusedIndexText(const disc::RefusedIndex& refused) {
    using Reason = disc::RefusedIndex::Reason;
    const QString why =
        refused.reason == Reason::TooLarge
            ? QStringLiteral("Каталог песен в папке диска слишком велик (больше 32 767 записей)")
        : refused.reason == Reason::BadCount
            ? QStringLiteral("Каталог песен в папке диска повреждён: неверное число записей")
            : QStringLiteral(
                  "Каталог песен в папке диска повреждён: его записи указывают за "
                  "пределы образа диска");
    return QStringLiteral("%1:\n%2\nОн не используется, песни показаны по вашему каталогу.")
        .arg(why, pathText(refused.path));
}

}  // namespace

void StartFolderChooser::cmdButt1_Click() {
    // Accepted whatever the status line says.
    const std::string folder = utf8(grid::withSeparator(File1->path()));
    const disc::UserSongIndex index(m_state.userDataFolder, m_programData);
    // A write that fails where the old file still serves (a full disk, say) is told once and the
    // start goes on with the old file. The index first: should it fail, the side file keeping
    // the folder's exact name is left as well, so the two still agree.
    std::optional<FileError> notWritten;
    try {
        // A disc that carries its own index is played with it; the folder is stored as before.
        index.confirm(folder, settings::fieldForm(folder, disc::kDiscFolderWidth));
    } catch (const FileError& error) {
        if (!index.inUseServes(folder)) {
            // The chooser stays open: another folder can be chosen, or the program ended.
            tell(QStringLiteral("Не удалось подготовить каталог песен для этой папки:\n%1\n%2")
                     .arg(pathText(error.path()), QString::fromStdString(error.reason())));
            return;
        }
        notWritten = error;
    }
    if (!notWritten) {
        try {
            settings::rememberExactText(m_state.userDataFolder, disc::kDiscFolderKey, folder,
                                        disc::kDiscFolderWidth);
        } catch (const FileError& error) {
            // The index names the folder by its field form; the next start falls back to the
            // user data folder should that form not find it.
            notWritten = error;
        }
    }
    if (notWritten) {
        tell(QStringLiteral("Не удалось записать файл:\n%1\n%2\nПрограмма продолжит работу с "
                            "прежним файлом.")
                 .arg(pathText(notWritten->path()), QString::fromStdString(notWritten->reason())));
    }
    if (const auto refused = index.refusedDiscIndex(folder)) tell(refusedIndexText(*refused));
    m_state.currentFolder = folder;
    m_state.discImagePath = m_state.currentFolder + disc::kDiscImageFileName;
    m_state.discFolder = m_state.currentFolder;
    m_state.previousFolder = m_state.currentFolder;
    giveWay();
    if (m_openMainWindow) {
        m_openMainWindow();
    }
}

void StartFolderChooser::cmdButt2_Click() {
    if (m_endProgram) {
        m_endProgram();
    }
}

void StartFolderChooser::giveWay() {
    m_leaving = true;
    close();
}

void StartFolderChooser::closeEvent(QCloseEvent* event) {
    event->accept();
    if (!m_leaving) {
        cmdButt2_Click();
    }
}

void StartFolderChooser::keyPressEvent(QKeyEvent* event) {
    // What the focused control leaves: Enter is OK (the folder list takes it only to open
    // another folder), Esc is End Program.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            cmdButt1.click();
            return;
        case Qt::Key_Escape:
            cmdButt2.click();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void StartFolderChooser::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    window::decor::paintBackdrop(painter, rect());
}

}  // namespace melodrix::shell
