/*
 * Maps control identifiers to library paths through a text file, with no copy held in memory. A
 * lookup parses the file afresh, so a record written by a control library registering itself is
 * seen at the next call. A change reads all records, edits the list and writes it back whole, so
 * comment lines and malformed lines do not survive it.
 */
#include "platform/components/component_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace melodrix::components {

QString ComponentRegistry::defaultPath() {
    const QString fromEnvironment = qEnvironmentVariable(kRegistryVariable);
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Melodrix/components.reg");
}

ComponentRegistry::ComponentRegistry() : m_path(defaultPath()) {}

ComponentRegistry::ComponentRegistry(QString path) : m_path(std::move(path)) {}

ComponentRegistry::Entries ComponentRegistry::read() const {
    Entries entries;
    QFile file(m_path);
    // A file that cannot be opened reads as an empty registry, which lets add() start from nothing
    // on first use.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return entries;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        // The first "=" splits the line, so a path may contain one but an identifier may not:
        // "A.b=/x=y" gives "A.b" and "/x=y". No sign gives -1 and an empty identifier gives 0;
        // both are skipped below.
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (trimmed.startsWith(QLatin1Char('#')) || equals <= 0) {
            continue;  // comments and lines that are no record
        }
        entries.emplace_back(trimmed.left(equals).trimmed(), trimmed.mid(equals + 1).trimmed());
    }
    return entries;
}

bool ComponentRegistry::write(const Entries& entries) const {
    // The result is not needed: without the folder the open below fails and reports it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    QByteArray text;
    for (const auto& [progId, library] : entries) {
        text += progId.toUtf8() + '=' + library.toUtf8() + '\n';
    }
    // The buffered tail goes out before commit(): a write that fails only there (a full disk)
    // would otherwise be committed as a cut-short registry and reported as success.
    if (file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QString> ComponentRegistry::lookup(const QString& progId) const {
    for (const auto& [id, library] : read()) {
        if (id.compare(progId, Qt::CaseInsensitive) == 0) {
            return library;
        }
    }
    return std::nullopt;
}

bool ComponentRegistry::add(const QString& progId, const QString& libraryPath) {
    Entries entries = read();
    std::erase_if(entries, [&](const auto& entry) {
        return entry.first.compare(progId, Qt::CaseInsensitive) == 0;
    });
    entries.emplace_back(progId, libraryPath);
    return write(entries);
}

bool ComponentRegistry::remove(const QString& progId) {
    Entries entries = read();
    const auto removed = std::erase_if(entries, [&](const auto& entry) {
        return entry.first.compare(progId, Qt::CaseInsensitive) == 0;
    });
    // With nothing removed the file is left untouched, so this succeeds even where it cannot be
    // written.
    return removed == 0 || write(entries);
}

}  // namespace melodrix::components
