// The background picture preparation: a picture drawn from the picture list with the program's
// random sequence, stretched into the off-screen buffer (picS) to the screen's client size, and
// written as PIC.BMP, a Windows bitmap in the user data folder. Callers decide when each half
// runs (the whole at load and full screen, one half per slide timer tick).
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include "platform/system/program_random.h"
#include "player/window/shared_state.h"

namespace melodrix::backgrounds {

class BackgroundPicture {
public:
    // `preparedPath`: the user data folder's PIC.BMP. `random` is the program's one sequence.
    BackgroundPicture(QString preparedPath, platform::ProgramRandom& random);

    // Draws entry k of `pictures` (file names in `folder`, which ends with a separator), loads
    // it and stretches it over a buffer of `clientSize` pixels; `state` becomes prepared. A
    // picture that cannot be loaded (or an empty list) leaves buffer, state and PIC.BMP as they
    // were and returns false. The draw is taken in every case, as the sequence runs on.
    bool prepare(const QStringList& pictures, const QString& folder, QSize clientSize,
                 window::PictureState& state);
    // Replaces PIC.BMP whole by the buffer as a 24-bit Windows bitmap. False when it could not
    // be written: the previous PIC.BMP stays. Without a buffer PIC.BMP is deleted (a failure,
    // such as no file, is ignored).
    bool save();

    const QImage& buffer() const { return m_buffer; }
    const QString& preparedPath() const { return m_preparedPath; }

private:
    QString m_preparedPath;
    platform::ProgramRandom& m_random;
    QImage m_buffer;  // picS: keeps what was drawn into it until the next preparation
};

}  // namespace melodrix::backgrounds
