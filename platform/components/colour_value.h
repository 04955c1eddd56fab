// Colours as the controls' properties carry them: 32-bit 0x00BBGGRR (red in the low byte).
#pragma once

#include <QColor>
#include <QtGlobal>

namespace melodrix::components {

inline QColor colourFromValue(quint32 value) {
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

inline quint32 valueFromColour(const QColor& colour) {
    return static_cast<quint32>(colour.red()) | (static_cast<quint32>(colour.green()) << 8) |
           (static_cast<quint32>(colour.blue()) << 16);
}

}  // namespace melodrix::components
