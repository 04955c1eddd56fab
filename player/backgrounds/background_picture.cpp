#include "player/backgrounds/background_picture.h"

#include <QFile>
#include <QPainter>

#include "player/backgrounds/slide_show_rules.h"

namespace melodrix::backgrounds {

BackgroundPicture::BackgroundPicture(QString preparedPath, platform::ProgramRandom& random)
    : m_preparedPath(std::move(preparedPath)), m_random(random) {}

bool BackgroundPicture::prepare(const QStringList& pictures, const QString& folder,
                                QSize clientSize, window::PictureState& state) {
    const int k = pickPictureIndex(m_random.next(), static_cast<int>(pictures.size()));
    if (k < 0 || clientSize.isEmpty()) {
        return false;
    }
    // The picture is loaded before the buffer is touched, so a file that cannot be read never
    // leaves a blank buffer behind for the next save.
    const QImage picture(folder + pictures.at(k));
    if (picture.isNull()) {
        return false;
    }
    QImage buffer(clientSize, QImage::Format_RGB32);
    buffer.fill(Qt::black);
    {
        QPainter painter(&buffer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);  // a plain copy
        painter.drawImage(QRect(QPoint(0, 0), clientSize), picture);
    }
    m_buffer = std::move(buffer);
    state = window::PictureState::Prepared;
    return true;
}

bool BackgroundPicture::save() {
    QFile::remove(m_preparedPath);
    if (m_buffer.isNull()) {
        return false;
    }
    // RGB32 is written as a 24-bit bitmap.
    return m_buffer.save(m_preparedPath, "BMP");
}

}  // namespace melodrix::backgrounds
