/*
 * Maps a key code to a signed step in milliseconds and an offset to the text that reports it; both
 * functions work from their argument alone.
 */
#include "player/playback/ui/song_offset.h"

#include "player/settings/song_choices.h"

namespace melodrix::playback {

namespace {
// Qt names a letter key by its capital's code point.
constexpr int kKeyCyrillicHa = 0x0425;
constexpr int kKeyCyrillicHardSign = 0x042A;
}  // namespace

std::optional<int> offsetStepForKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_BracketLeft:
        case kKeyCyrillicHa:
            return -settings::kOffsetStepMs;
        case Qt::Key_BracketRight:
        case kKeyCyrillicHardSign:
            return settings::kOffsetStepMs;
        default:
            return std::nullopt;
    }
}

QString offsetText(int offsetMs) {
    QString sign;
    if (offsetMs < 0) {
        sign = QString(QChar(0x2212));
    } else if (offsetMs > 0) {
        sign = QStringLiteral("+");
    }
    // The sign is picked apart from the digits: -150 gives U+2212 and 150, while 0 gets no sign.
    return QStringLiteral("Сдвиг %1%2 мс").arg(sign).arg(offsetMs < 0 ? -offsetMs : offsetMs);
}

}  // namespace melodrix::playback
