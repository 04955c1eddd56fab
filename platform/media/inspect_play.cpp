#include "platform/media/inspect_play.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include "platform/media/midi_synth.h"
#include "platform/media/system_media_device.h"

namespace melodrix::media {

namespace {

void printUsage()
{
    std::fprintf(stderr, "usage: play FILE [--seconds S]\n"
                         "  plays FILE (MIDI, WAV, MP3) on the media device, printing every 100 ms\n"
                         "  the wall time, the position and the mode; --seconds stops after S s\n");
}

}  // namespace

int runInspectPlay(int argc, char** argv)
{
    QString path;
    double seconds = -1;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "-h" || arg == "--help") {
            printUsage();
            return 2;
        } else if (path.isEmpty()) {
            path = QString::fromLocal8Bit(argv[i]);
        } else {
            printUsage();
            return 2;
        }
    }
    if (path.isEmpty()) {
        printUsage();
        return 2;
    }

    std::unique_ptr<QCoreApplication> ownApp;
    if (!QCoreApplication::instance()) {
        static int fakeArgc = 1;
        static char name[] = "media-play";
        static char* fakeArgv[] = {name, nullptr};
        ownApp = std::make_unique<QCoreApplication>(fakeArgc, fakeArgv);
    }

    // The program loads its SoundFont at start; waiting for it here keeps the figures of the
    // song itself free of it, as in the program.
    MidiSynth synth;
    synth.waitUntilReady(std::chrono::seconds(30));
    const std::string font = synth.soundFont();
    std::printf("# file %s\n# SoundFont %s (%.2f s), output %s\n",
                QFileInfo(path).absoluteFilePath().toLocal8Bit().constData(),
                font.empty() ? "none" : font.c_str(), synth.soundFontLoadSeconds(),
                synth.outputName().c_str());
    if (!synth.problem().empty())
        std::printf("# %s\n", synth.problem().c_str());

    SystemMediaDevice device(synth);
    QElapsedTimer clock;
    QTimer sampler;
    int doneCode = -1;
    auto printLine = [&] {
        std::printf("%8.3f  %8d  %s\n", clock.elapsed() / 1000.0, device.position(),
                    MediaDevice::modeName(device.mode()).toLatin1().constData());
        std::fflush(stdout);
    };
    QObject::connect(&sampler, &QTimer::timeout, printLine);
    QObject::connect(&device, &MediaDevice::done, [&](int code) {
        doneCode = code;
        sampler.stop();
        printLine();
        std::printf("Done %d\n", code);
        std::fflush(stdout);
        device.close();
        QCoreApplication::quit();
    });
    if (seconds >= 0) {
        QTimer::singleShot(static_cast<int>(seconds * 1000), &device, [&] { device.stop(); });
    }
    std::printf("  time_s  position  mode\n");
    device.setFileName(path);
    clock.start();
    device.command(QStringLiteral("Open"));
    device.command(QStringLiteral("Play"));
    device.setUpdateInterval(10);
    sampler.start(100);
    QCoreApplication::exec();
    device.exit();
    return doneCode >= 0 ? 0 : 1;
}

}  // namespace melodrix::media
