/*
 * Fills three browsing lists from the file system: mounted volumes, the folder tree around one
 * open folder, and the files of one folder that match a pattern. Each list reads the disk when it
 * is set or refreshed and keeps no watch on it afterwards. Paths pass through cleanFolder before
 * they are stored or compared, so plain text comparison is enough. Rows whose text is not enough
 * to find the folder or file again carry the real path or name bytes in Qt::UserRole.
 */
#include "platform/grid/folder_lists.h"

#include <QKeyEvent>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <filesystem>
#include <system_error>

namespace melodrix::grid {

namespace {

// Volumes a user keeps files on: real file systems, not the kernel's own.
bool isUserVolume(const QStorageInfo& volume) {
    if (!volume.isValid() || !volume.isReady()) {
        return false;
    }
    static const QStringList kSkipped = {
        "proc",    "sysfs",     "devpts", "cgroup",      "cgroup2", "securityfs",
        "debugfs", "tracefs",   "mqueue", "pstore",      "bpf",     "configfs",
        "fusectl", "hugetlbfs", "autofs", "binfmt_misc", "nsfs",    "devtmpfs"};
    const QString type = QString::fromLatin1(volume.fileSystemType());
    if (kSkipped.contains(type)) {
        return false;
    }
    const QString root = volume.rootPath();
    return !root.startsWith(QLatin1String("/proc")) && !root.startsWith(QLatin1String("/sys")) &&
           !root.startsWith(QLatin1String("/dev")) && !root.startsWith(QLatin1String("/run"));
}

// Makes a relative path absolute and removes "..", doubled and trailing separators. An empty path
// turns into the working directory, so callers that must refuse one have to test before this call.
QString cleanFolder(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

}  // namespace

QString withSeparator(const QString& folder) {
    const QString native = QDir::toNativeSeparators(folder);
    return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    refresh();
    // activated comes from the user's choice and not from setCurrentIndex, so refresh stays silent
    // and setDrive has to raise Change itself.
    connect(this, &QComboBox::activated, this, [this] { emit Change(); });
}

void DriveList::refresh() {
    // Taken before clear() wipes it, so that the choice survives if the volume is still mounted.
    // In the constructor it is empty, matches nothing and leads to index 0.
    const QString chosen = drive();
    clear();
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (isUserVolume(volume) && !roots.contains(volume.rootPath())) {
            roots << volume.rootPath();
        }
    }
    // The root is listed even if isUserVolume turned it down, so the list is never empty and index
    // 0 below is valid.
    if (!roots.contains(QStringLiteral("/"))) {
        roots << QStringLiteral("/");
    }
    roots.sort();
    addItems(roots);
    const int index = findText(chosen);
    setCurrentIndex(index >= 0 ? index : 0);
}

QString DriveList::drive() const { return currentText(); }

void DriveList::setDrive(const QString& path) {
    const QString target = withSeparator(cleanFolder(path));
    int best = -1;
    int bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = withSeparator(itemText(i));
        // Both sides end in a separator, so /mnt/a does not claim /mnt/ab. For /home/anna the
        // roots "/" and "/home/" both match, and "/home/" wins with 6 characters against 1.
        if (target.startsWith(root) && root.size() > bestLength) {
            best = i;
            bestLength = static_cast<int>(root.size());
        }
    }
    if (best >= 0) {
        setCurrentIndex(best);
    }
    emit Change();
}

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { setPath(item->data(Qt::UserRole).toString()); });
}

void FolderList::keyPressEvent(QKeyEvent* event) {
    // Enter opens the chosen folder, as a double click does. On the folder already open it is
    // left to the window (a dialog's default button).
    const QListWidgetItem* item = currentItem();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && item != nullptr &&
        cleanFolder(item->data(Qt::UserRole).toString()) != m_path) {
        setPath(item->data(Qt::UserRole).toString());
        // setPath has rebuilt the list and deleted the item, so the event must not go on to the
        // base class.
        return;
    }
    QListWidget::keyPressEvent(event);
}

bool FolderList::setPath(const QString& path) {
    const QString folder = cleanFolder(path);
    QDir dir(folder);
    // All refusals come before the first change to the list or m_path, which keeps the old folder
    // open on failure. The original path is tested for emptiness because cleanFolder has already
    // replaced it.
    if (path.isEmpty() || !dir.exists() || !dir.isReadable()) {
        return false;
    }
    const QStringList subfolders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    m_path = folder;
    clear();
    // The way down from the root, then the open folder's subfolders one step further in.
    QStringList chain;
    // Climbs from the folder to the root, prepending each step: /home/anna gives "/", "/home",
    // "/home/anna". These get indents of 0, 2 and 4 spaces, and the subfolders get 6.
    for (QDir up(folder);;) {
        chain.prepend(up.absolutePath());
        if (up.isRoot() || !up.cdUp()) {
            break;
        }
    }
    int depth = 0;
    for (const QString& step : chain) {
        // A root has no file name, so the first step shows its whole path.
        const QString name = depth == 0 ? step : QFileInfo(step).fileName();
        auto* item = new QListWidgetItem(
            QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("▾ ") + name, this);
        item->setData(Qt::UserRole, step);
        ++depth;
    }
    // At this point the last row is the open folder itself; once the subfolders are added it no
    // longer would be.
    setCurrentRow(count() - 1);
    for (const QString& name : subfolders) {
        auto* item = new QListWidgetItem(
            QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("▸ ") + name, this);
        item->setData(Qt::UserRole, dir.absoluteFilePath(name));
    }
    // Raised last, so handlers see the new path and the finished list.
    emit Change();
    return true;
}

FileList::FileList(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemClicked, this, [this] { emit Click(); });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { emit DblClick(); });
}

void FileList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
        emit DblClick();  // the keyboard's double click on the chosen file
        return;
    }
    // The base class does the moving, so a change of row can only be seen by comparing before and
    // after.
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0) {
        emit Click();
    }
}

void FileList::setPattern(const QString& pattern) {
    m_pattern = pattern;
    refresh();
}

bool FileList::setPath(const QString& path) {
    // Stored even if the folder turns out to be unreadable, so a later refresh tries this folder
    // and not the previous one.
    m_path = cleanFolder(path);
    QDir dir(m_path);
    if (!dir.exists() || !dir.isReadable()) {
        clear();
        return false;
    }
    refresh();
    return true;
}

void FileList::refresh() {
    clear();
    if (m_path.isEmpty()) {
        return;
    }
    QDir dir(m_path);
    const QStringList filters = m_pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    dir.setNameFilters(filters);
    // Without QDir::CaseSensitive the name filters ignore letter case.
    addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
    if (m_decodeName) {
        addUndecodableNames(filters);
    }
}

void FileList::addUndecodableNames(const QStringList& filters) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code forms make a failing directory read end the loop instead of throwing.
    for (fs::directory_iterator it(QFile::encodeName(m_path).toStdString(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string stored = it->path().filename().native();
        const QByteArray bytes(stored.data(), static_cast<qsizetype>(stored.size()));
        std::error_code typeError;
        // A name that survives decoding and encoding unchanged is one Qt can list. In UTF-8 a lone
        // byte 0xE9 decodes to the replacement character, which encodes to three other bytes, so
        // that name is handled here.
        if (bytes.startsWith('.') || !it->is_regular_file(typeError) ||
            QFile::encodeName(QFile::decodeName(bytes)) == bytes) {
            continue;  // hidden, not a file, or listed by QDir already
        }
        const QString shown = m_decodeName(bytes);
        if (!QDir::match(filters, shown)) {
            continue;
        }
        int at = 0;
        // Finds the place after the entries that sort before or equal to the name, keeping the
        // order that ignores letter case.
        while (at < count() &&
               QString::compare(item(at)->text(), shown, Qt::CaseInsensitive) <= 0) {
            ++at;
        }
        auto* entry = new QListWidgetItem(shown);
        // The shown text cannot be encoded back to these bytes, so storedName needs them to
        // identify the file.
        entry->setData(Qt::UserRole, bytes);
        insertItem(at, entry);
    }
}

void FileList::setNameDecoder(std::function<QString(const QByteArray&)> decoder) {
    m_decodeName = std::move(decoder);
    refresh();
}

QString FileList::fileName() const {
    const QListWidgetItem* item = currentItem();
    return item ? item->text() : QString();
}

QByteArray FileList::fileNameBytes() const { return storedName(currentItem()); }

QByteArray FileList::fileNameBytes(int index) const { return storedName(item(index)); }

int FileList::indexOfFile(const QByteArray& storedName) const {
    for (int i = 0; i < count(); ++i) {
        // The class name is needed because the parameter hides the function of the same name.
        if (FileList::storedName(item(i)) == storedName) {
            return i;
        }
    }
    return -1;
}

QByteArray FileList::storedName(const QListWidgetItem* item) {
    // Covers both no selection and an index outside the list, since Qt returns a null item for
    // each.
    if (!item) {
        return {};
    }
    const QVariant stored = item->data(Qt::UserRole);
    return stored.isValid() ? stored.toByteArray() : QFile::encodeName(item->text());
}

void FileList::setListIndex(int index) {
    setCurrentRow(index);
    emit Click();
}

}  // namespace melodrix::grid
