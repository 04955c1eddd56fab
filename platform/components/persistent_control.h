// What a control does with the host's saved window description: its first placement in a
// designer, loading and saving its persisted values. Reached through qobject_cast, which
// works across library boundaries because Qt compares the interface identifier as text.
#pragma once

#include "platform/components/property_bag.h"

#include <QtPlugin>

namespace melodrix::components {

class PersistentControl {
public:
    virtual ~PersistentControl() = default;

    // First placement of a new control in a form designer.
    virtual void initNew() = 0;
    // Loading a saved control; names missing from `bag` take the control's load defaults.
    virtual void readProperties(const PropertyBag& bag) = 0;
    // Saving: writes the control's persisted values into `bag`, by its own rules.
    virtual void writeProperties(PropertyBag& bag) const = 0;
};

}  // namespace melodrix::components

#define MelodrixPersistentControl_iid "melodrix.PersistentControl/1"
Q_DECLARE_INTERFACE(melodrix::components::PersistentControl, MelodrixPersistentControl_iid)
