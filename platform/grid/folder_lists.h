// The three folder-browsing lists the panels are built from: the mounted volumes (DriveList),
// the folders on the way to and below an open folder (FolderList), and the files of a folder
// that match a pattern (FileList). Paths carry no trailing separator except a volume root.
// Setting a path or drive from the program raises Change synchronously, as a user's choice does.
#pragma once

#include <QByteArray>
#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <functional>

namespace melodrix::grid {

class DriveList : public QComboBox {
    Q_OBJECT

public:
    explicit DriveList(QWidget* parent = nullptr);

    // The chosen volume's root.
    QString drive() const;
    // Chooses the volume holding `path` (the one with the longest matching root), then raises
    // Change, also when it was chosen already.
    void setDrive(const QString& path);
    // Reads the mounted volumes again.
    void refresh();

signals:
    void Change();
};

class FolderList : public QListWidget {
    Q_OBJECT

public:
    explicit FolderList(QWidget* parent = nullptr);

    QString path() const { return m_path; }
    // Opens `path` and raises Change. False (and nothing changes) when it is not a readable
    // folder.
    bool setPath(const QString& path);

signals:
    void Change();

protected:
    // Enter opens the chosen folder unless it is the open one.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_path;
};

class FileList : public QListWidget {
    Q_OBJECT

public:
    explicit FileList(QWidget* parent = nullptr);

    // Patterns separated by ";", matched without regard to letter case.
    void setPattern(const QString& pattern);
    QString pattern() const { return m_pattern; }
    QString path() const { return m_path; }
    // Lists the ordinary, not hidden files of `path` that match. False (the list then empty)
    // when the folder cannot be read.
    bool setPath(const QString& path);
    void refresh();

    // How a file name that is not valid in the system's encoding is shown (Qt's own listing
    // leaves such names out). Without a decoder they stay out of the list.
    void setNameDecoder(std::function<QString(const QByteArray&)> decoder);

    int listCount() const { return count(); }
    // The selected file's name as shown; empty when none.
    QString fileName() const;
    // The selected file's name as stored on disk, the bytes to open it by; empty when none.
    QByteArray fileNameBytes() const;
    // The same for entry `index`; empty when there is none.
    QByteArray fileNameBytes(int index) const;
    // The entry of the file stored as `storedName`; -1 when the list does not hold it.
    int indexOfFile(const QByteArray& storedName) const;
    int listIndex() const { return currentRow(); }
    // Selects entry `index` (-1 for none) and raises Click.
    void setListIndex(int index);

signals:
    void Click();
    void DblClick();

protected:
    // A selection moved by the keyboard raises Click too, as the system file list does; Enter
    // on the chosen file raises DblClick.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addUndecodableNames(const QStringList& filters);
    static QByteArray storedName(const QListWidgetItem* item);

    QString m_pattern = QStringLiteral("*.*");
    QString m_path;
    std::function<QString(const QByteArray&)> m_decodeName;
};

// `folder` with a trailing separator.
QString withSeparator(const QString& folder);

}  // namespace melodrix::grid
