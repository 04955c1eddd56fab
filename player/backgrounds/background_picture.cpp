#include "player/backgrounds/background_picture.h"

#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <filesystem>
#include <string>

#include "platform/base/file_error.h"
#include "player/backgrounds/slide_show_rules.h"
#include "player/settings/record_file.h"
#include "player/window/window_log.h"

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
    if (m_buffer.isNull()) {
        QFile::remove(m_preparedPath);
        return false;
    }
    // Written beside and put in place in one step: a page turn (or the next start) never reads
    // half a bitmap, and a failed write keeps the previous picture. RGB32 is written as a
    // 24-bit bitmap.
    try {
        settings::replaceFileAtomically(
            std::filesystem::path(m_preparedPath.toStdString()),
            [this](const std::filesystem::path& temp) {
                QImageWriter writer(QString::fromStdString(temp.string()), "BMP");
                return writer.write(m_buffer) ? std::string() : writer.errorString().toStdString();
            });
    } catch (const FileError& error) {
        qCWarning(logBackgrounds) << "background picture not saved:" << error.what();
        return false;
    }
    return true;
}

}  // namespace melodrix::backgrounds
