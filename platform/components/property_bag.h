// The saved property values of one control in a window description: read by name with a
// default, written by name. Which values a control writes is the control's own rule.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace melodrix::components {

class PropertyBag {
public:
    PropertyBag() = default;
    explicit PropertyBag(QVariantMap values) : m_values(std::move(values)) {}

    // The stored value, or `defaultValue` when the name is not present.
    QVariant read(const QString& name, const QVariant& defaultValue) const {
        return m_values.value(name, defaultValue);
    }
    void write(const QString& name, const QVariant& value) { m_values.insert(name, value); }

    bool contains(const QString& name) const { return m_values.contains(name); }
    QStringList names() const { return m_values.keys(); }
    const QVariantMap& values() const { return m_values; }

    friend bool operator==(const PropertyBag&, const PropertyBag&) = default;

private:
    QVariantMap m_values;
};

}  // namespace melodrix::components
