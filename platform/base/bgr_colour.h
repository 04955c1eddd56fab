// Colours as the settings record and the controls store them: 32-bit 0x00BBGGRR (red in the
// low byte). For the Qt side only.
#pragma once

#include <cstdint>

#include <QColor>

namespace melodrix {

inline QColor colourFromBgr(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

inline std::uint32_t bgrFromColour(const QColor& colour) {
    return static_cast<std::uint32_t>(colour.red()) |
           (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}

}  // namespace melodrix
