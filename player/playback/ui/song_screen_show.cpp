// Shows the karaoke screen of an MP3+G or an LRC song full screen, for trying it by hand and
// for screenshots: a generated karaoke-like CD+G stream, or enhanced LRC words (built in, or
// read from a file), over a picture background, the position running from --at.
//   song_screen_show cdg [--background] [--at MS] [--until MS] [--seconds S] [--still]
//   song_screen_show lrc [FILE] [--at MS] [--until MS] [--seconds S] [--still] [--letters]
// --background: the picture shows through the transparent colour; --still: the position stays
// at --at (the words walk there in 10 ms reports first); --until: the position stops there;
// --letters: letter fill on.
//   song_screen_show cdg --write FILE [--seconds S]   writes the stream as a .cdg file and ends
//   song_screen_show lrc --write FILE                  writes the built-in words as an .lrc file
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "player/playback/display_tick.h"
#include "player/playback/lrc_tables.h"
#include "player/playback/row_layout.h"
#include "player/playback/ui/lyric_screen_widget.h"
#include "tests/support/cdg_karaoke.h"

using namespace melodrix;
using namespace melodrix::playback;

namespace {

constexpr char kWords[] =
    "[ti:Над рекой]\n"
    "[0:03.00]<0:03.00>Над <0:03.60>ре<0:04.00>кой <0:04.50>ту<0:04.90>ман "
    "<0:05.50>плы<0:06.00>вёт\n"
    "[0:07.00]<0:07.00>И <0:07.40>ти<0:07.80>хо <0:08.30>звёз<0:08.80>ды <0:09.30>гас<0:09.80>нут\n"
    "[0:11.00]<0:11.00>Мы <0:11.50>по<0:11.90>ём <0:12.40>до <0:12.90>ут<0:13.40>ра<0:14.20>\n"
    "[0:15.00]\n"
    "[0:21.00]<0:21.00>Пока <0:21.80>не <0:22.20>встанет <0:23.00>солнце\n"
    "[0:25.00]Line-timed words fill whole\n"
    "[0:29.00]\n";

class Host : public DisplayTickHost {
public:
    void stopStatusUpdates() override {}
};

QImage backgroundPicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(230, 120, 40));
    g.setColorAt(1, QColor(30, 50, 130));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 70), 6));
    for (int x = -size.height(); x < size.width(); x += 120) {
        p.drawLine(x, size.height(), x + size.height(), 0);
    }
    return image;
}

std::array<QImage, 5> countdownFrames() {
    std::array<QImage, 5> frames;
    for (int k = 0; k < 5; ++k) {
        QImage frame(76, 152, QImage::Format_RGB32);
        frame.fill(Qt::white);
        QPainter p(&frame);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(8, 8, 60, 60);
        p.setBrush(QColor::fromHsv(k * 60, 220, 240));
        p.drawEllipse(8, 84, 60, 60);
        p.setPen(Qt::black);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(36);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(8, 84, 60, 60), Qt::AlignCenter, QString::number(5 - k));
        frames[static_cast<std::size_t>(k)] = frame;
    }
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const bool cdg = args.size() > 1 && args[1] == QStringLiteral("cdg");
    std::int64_t at = 0;
    std::int64_t until = -1;
    int seconds = 30;
    QString file;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--at") && i + 1 < args.size())
            at = args[++i].toLongLong();
        else if (args[i] == QStringLiteral("--until") && i + 1 < args.size())
            until = args[++i].toLongLong();
        else if (args[i] == QStringLiteral("--seconds") && i + 1 < args.size())
            seconds = args[++i].toInt();
        else if (!args[i].startsWith(QStringLiteral("--")))
            file = args[i];
    }
    const bool still = args.contains(QStringLiteral("--still"));
    if (const qsizetype w = args.indexOf(QStringLiteral("--write")); w > 1 && w + 1 < args.size()) {
        QFile out(args[w + 1]);
        if (!out.open(QIODevice::WriteOnly)) return 1;
        if (cdg) {
            const auto stream = test::karaokeCdg(
                {QStringLiteral("Над рекой туман плывёт"), QStringLiteral("И тихо звёзды гаснут"),
                 QStringLiteral("Мы поём до утра"), QStringLiteral("Пока не встанет солнце")},
                {seconds, 4, false});
            out.write(reinterpret_cast<const char*>(stream.data()),
                      static_cast<qint64>(stream.size()));
        } else {
            out.write(kWords);
        }
        return out.error() == QFileDevice::NoError ? 0 : 1;
    }

    LyricScreenWidget widget;
    const QSize size = QApplication::primaryScreen()->size();
    widget.setGeometry(QRect(QPoint(0, 0), size));
    widget.setBackgroundPicture(backgroundPicture(size));
    widget.setCountdownFrames(countdownFrames());
    widget.setLyricFont(QStringLiteral("DejaVu Sans"), true, false);

    ScreenRows rows;
    Host host;
    DisplayTick tick(widget, rows, host);
    LrcTables tables;
    if (cdg) {
        const bool background = args.contains(QStringLiteral("--background"));
        widget.setCdgBackground(background);
        widget.showCdg(test::karaokeCdg(
            {QStringLiteral("Над рекой туман плывёт"), QStringLiteral("И тихо звёзды гаснут"),
             QStringLiteral("Мы поём до утра"), QStringLiteral("Пока не встанет солнце")},
            {seconds + 20, 4, background}));
    } else {
        QByteArray bytes(kWords);
        if (!file.isEmpty()) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
                return 1;
            }
            bytes = f.readAll();
        }
        const auto song =
            songs::readLrc(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())));
        tables = buildLrcTables(song.lines);
        layOutRows(rows, widget, tables.longest, size.width(), size.height(), 4);
        widget.setLyricPointSize(rows.pointSize);
        rows.redrawRegion = kRedrawRect;
        tick.setTables(&tables.events, &tables.rows);
        tick.setSettings(
            {args.contains(QStringLiteral("--letters")), true, 0xFFFFFF, 0x00D7FF, {20, 20}});
        tick.start();
    }
    widget.show();

    // The heard position: the words walk to it in 10 ms reports, the picture jumps.
    std::int64_t walked = 0;
    auto report = [&](std::int64_t ms) {
        widget.setHeardPosition(ms);
        for (; walked <= ms; walked += 10) tick.tick(static_cast<std::int32_t>(walked));
    };
    report(at);
    QElapsedTimer clock;
    clock.start();
    QTimer reports;
    QObject::connect(&reports, &QTimer::timeout, [&] {
        if (!still) {
            const std::int64_t now = at + clock.elapsed();
            report(until >= 0 ? std::min(now, until) : now);
        }
        if (clock.elapsed() > seconds * 1000) QApplication::quit();
    });
    reports.start(10);
    return QApplication::exec();
}
