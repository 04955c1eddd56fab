/*
 * Turns a pressed key into a step, applies the step to the device and words the result for the
 * singer. No value is kept here: a step starts from what the device reports, and the text is built
 * from what the device reports afterwards.
 */
#include "platform/media/key_tempo.h"

#include <Qt>

#include "platform/media/media_device.h"

namespace melodrix::media {

namespace {

constexpr int kTempoStepPercent = 5;

}  // namespace

std::optional<KeyTempoStep> keyTempoStepForKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Up:
            return KeyTempoStep::KeyUp;
        case Qt::Key_Down:
            return KeyTempoStep::KeyDown;
        case Qt::Key_Right:
            return KeyTempoStep::TempoUp;
        case Qt::Key_Left:
            return KeyTempoStep::TempoDown;
        case Qt::Key_Backspace:
            return KeyTempoStep::Reset;
        default:
            return std::nullopt;
    }
}

std::optional<int> volumeStepForKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return kVolumeStepPercent;
        case Qt::Key_Minus:
            return -kVolumeStepPercent;
        default:
            return std::nullopt;
    }
}

QString volumeText(int percent) { return QStringLiteral("Громкость %1 %").arg(percent); }

QString keyText(int semitones) {
    // Only the plus needs adding, since a negative number brings its own minus and zero takes no
    // sign.
    const QString sign = semitones > 0 ? QStringLiteral("+") : QString();
    return QStringLiteral("Тональность %1%2").arg(sign).arg(semitones);
}

QString tempoText(int percent) { return QStringLiteral("Темп %1 %").arg(percent); }

QString keyTempoText(int semitones, int percent) {
    if (semitones != 0 && percent == 100) return keyText(semitones);
    if (semitones == 0 && percent != 100) return tempoText(percent);
    // Reached when both differ from normal or neither does; the tempo part is lowercased because
    // it continues the sentence.
    return keyText(semitones) + QStringLiteral(", ") + tempoText(percent).toLower();
}

QString applyKeyTempoStep(MediaDevice& device, KeyTempoStep step) {
    switch (step) {
        case KeyTempoStep::KeyUp:
        case KeyTempoStep::KeyDown:
            if (!device.keySupported()) return {};
            // The setter clamps, so the value is read back for the text: at +12 another KeyUp asks
            // for 13, stays at 12 and shows +12.
            device.setTranspose(device.transpose() + (step == KeyTempoStep::KeyUp ? 1 : -1));
            return keyText(device.transpose());
        case KeyTempoStep::TempoUp:
        case KeyTempoStep::TempoDown:
            if (!device.tempoSupported()) return {};
            device.setTempoPercent(device.tempoPercent() + (step == KeyTempoStep::TempoUp
                                                                ? kTempoStepPercent
                                                                : -kTempoStepPercent));
            return tempoText(device.tempoPercent());
        case KeyTempoStep::Reset:
            // Refused only when neither change is supported; with just one of them, the other
            // setter ignores its call.
            if (!device.keySupported() && !device.tempoSupported()) return {};
            device.setTranspose(0);
            device.setTempoPercent(100);
            return keyTempoText(0, 100);
    }
    return {};
}

}  // namespace melodrix::media
