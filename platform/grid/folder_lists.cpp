#include "platform/grid/folder_lists.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace melodrix::grid {

namespace {

// Volumes a user keeps files on: real file systems, not the kernel's own.
bool isUserVolume(const QStorageInfo& volume) {
    if (!volume.isValid() || !volume.isReady()) {
        return false;
    }
    static const QStringList kSkipped = {"proc", "sysfs", "devpts", "cgroup", "cgroup2",
                                         "securityfs", "debugfs", "tracefs", "mqueue",
                                         "pstore", "bpf", "configfs", "fusectl", "hugetlbfs",
                                         "autofs", "binfmt_misc", "nsfs", "devtmpfs"};
    const QString type = QString::fromLatin1(volume.fileSystemType());
    if (kSkipped.contains(type)) {
        return false;
    }
    const QString root = volume.rootPath();
    return !root.startsWith(QLatin1String("/proc")) && !root.startsWith(QLatin1String("/sys")) &&
           !root.startsWith(QLatin1String("/dev")) && !root.startsWith(QLatin1String("/run"));
}

QString cleanFolder(const QString& path) {
    return QDir::cleanPath(QDir(path).absolutePath());
}

}  // namespace

QString withSeparator(const QString& folder) {
    const QString native = QDir::toNativeSeparators(folder);
    return native.endsWith(QDir::separator()) ? native : native + QDir::separator();
}

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    refresh();
    connect(this, &QComboBox::activated, this, [this] { emit Change(); });
}

void DriveList::refresh() {
    const QString chosen = drive();
    clear();
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (isUserVolume(volume) && !roots.contains(volume.rootPath())) {
            roots << volume.rootPath();
        }
    }
    if (!roots.contains(QStringLiteral("/"))) {
        roots << QStringLiteral("/");
    }
    roots.sort();
    addItems(roots);
    const int index = findText(chosen);
    setCurrentIndex(index >= 0 ? index : 0);
}

QString DriveList::drive() const {
    return currentText();
}

void DriveList::setDrive(const QString& path) {
    const QString target = withSeparator(cleanFolder(path));
    int best = -1;
    int bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = withSeparator(itemText(i));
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
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        setPath(item->data(Qt::UserRole).toString());
    });
}

bool FolderList::setPath(const QString& path) {
    const QString folder = cleanFolder(path);
    QDir dir(folder);
    if (path.isEmpty() || !dir.exists() || !dir.isReadable()) {
        return false;
    }
    const QStringList subfolders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    m_path = folder;
    clear();
    // The way down from the root, then the open folder's subfolders one step further in.
    QStringList chain;
    for (QDir up(folder);; ) {
        chain.prepend(up.absolutePath());
        if (up.isRoot() || !up.cdUp()) {
            break;
        }
    }
    int depth = 0;
    for (const QString& step : chain) {
        const QString name = depth == 0 ? step : QFileInfo(step).fileName();
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("▾ ") + name, this);
        item->setData(Qt::UserRole, step);
        ++depth;
    }
    setCurrentRow(count() - 1);
    for (const QString& name : subfolders) {
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("▸ ") + name, this);
        item->setData(Qt::UserRole, dir.absoluteFilePath(name));
    }
    emit Change();
    return true;
}

FileList::FileList(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemClicked, this, [this] { emit Click(); });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { emit DblClick(); });
}

void FileList::setPattern(const QString& pattern) {
    m_pattern = pattern;
    refresh();
}

bool FileList::setPath(const QString& path) {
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
    dir.setNameFilters(m_pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    // Without QDir::CaseSensitive the name filters ignore letter case.
    addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

QString FileList::fileName() const {
    const QListWidgetItem* item = currentItem();
    return item ? item->text() : QString();
}

void FileList::setListIndex(int index) {
    setCurrentRow(index);
    emit Click();
}

}  // namespace melodrix::grid
