// How long the slide show holds the UI thread: each timer tick runs on it between two 10 ms
// position reports, so the preparation (draw, load, stretch) and the bitmap write are timed at
// the common screen sizes with the program's own demo pictures.
// usage: background_bench [PROGRAM_DATA]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include "player/backgrounds/background_picture.h"

using namespace melodrix;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString data = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(MELODRIX_DATA);
    const QString folder = data + QStringLiteral("/Image/");
    QDir images(folder);
    images.setNameFilters({QStringLiteral("*.bmp"), QStringLiteral("*.jpg")});
    const QStringList pictures = images.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (pictures.isEmpty()) {
        std::fprintf(stderr, "no pictures in %s\n", qPrintable(folder));
        return 1;
    }
    const QString prepared = QDir::tempPath() + QStringLiteral("/melodrix_bench_PIC.BMP");
    platform::ProgramRandom random;
    backgrounds::BackgroundPicture picture(prepared, random);
    std::printf("%lld pictures; median and worst of 20 runs per size\n",
                static_cast<long long>(pictures.size()));
    std::printf("%-10s %14s %14s\n", "size", "prepare ms", "save ms");
    for (const QSize size : {QSize(793, 529), QSize(1024, 768), QSize(1920, 1080)}) {
        std::vector<double> prepare, save;
        for (int run = 0; run < 20; ++run) {
            window::PictureState state = window::PictureState::Wanted;
            const auto t0 = Clock::now();
            picture.prepare(pictures, folder, size, state);
            const auto t1 = Clock::now();
            picture.save();
            const auto t2 = Clock::now();
            prepare.push_back(ms(t1 - t0));
            save.push_back(ms(t2 - t1));
        }
        for (auto* v : {&prepare, &save}) {
            std::sort(v->begin(), v->end());
        }
        std::printf("%4dx%-5d %6.1f / %5.1f %6.1f / %5.1f\n", size.width(), size.height(),
                    prepare[10], prepare.back(), save[10], save.back());
    }
    QFile::remove(prepared);
    return 0;
}
