// For control tests: points the process at a fresh, empty registry file for one test and
// back afterwards.
#pragma once

#include "platform/components/component_registry.h"

#include <QByteArray>
#include <QTemporaryDir>

namespace melodrix::components {

class RegistryScope {
public:
    RegistryScope() : m_previous(qgetenv(ComponentRegistry::kRegistryVariable)) {
        qputenv(ComponentRegistry::kRegistryVariable, path().toUtf8());
    }
    ~RegistryScope() { qputenv(ComponentRegistry::kRegistryVariable, m_previous); }
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;

    QString path() const { return m_folder.filePath(QStringLiteral("components.reg")); }

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

}  // namespace melodrix::components
