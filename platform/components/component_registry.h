// The registry of control classes: programmatic identifier -> absolute path of the library
// that serves it, kept in a plain text file ("identifier=path" per line). Identifiers are
// matched without regard to letter case, as the component model always did.
#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace melodrix::components {

class ComponentRegistry {
public:
    // The environment variable that points the whole process (host and libraries) at another
    // registry file; tests use it.
    static constexpr char kRegistryVariable[] = "MELODRIX_COMPONENT_REGISTRY";

    // $MELODRIX_COMPONENT_REGISTRY, else "Melodrix/components.reg" in the user's
    // configuration folder.
    static QString defaultPath();

    ComponentRegistry();  // at defaultPath()
    explicit ComponentRegistry(QString path);

    const QString& path() const { return m_path; }

    // The library registered for `progId`; nothing when the identifier (or the file) is
    // missing.
    std::optional<QString> lookup(const QString& progId) const;

    // Records `libraryPath` under `progId`, replacing an older record. Creates the file and its
    // folder when needed and writes it whole through a temporary file. False on failure.
    bool add(const QString& progId, const QString& libraryPath);
    // Removes the record of `progId`; true also when there was none. False on a write failure.
    bool remove(const QString& progId);

private:
    using Entries = std::vector<std::pair<QString, QString>>;
    Entries read() const;
    bool write(const Entries& entries) const;

    QString m_path;
};

}  // namespace melodrix::components
