// A video clip behind the words, as a user runs it: the assembled main window plays a karaoke
// file on the real media device over a real clip (decoded by Qt Multimedia), three songs in a
// row as auto play does it, the first two in window mode, the third in full screen after a mode
// change between songs. Prints the program's CPU (utime + stime of /proc/self/stat over each
// song's measured stretch, in % of one core) and, from screenshots taken every half second,
// whether the picture ever stood still (a frozen clip).
// usage: video_background_bench PROGRAM_DATA KAR CLIP_FOLDER [SECONDS_PER_SONG] [OTHER_PID]
// OTHER_PID (the X server, say) is measured beside the program.
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/grid/folder_lists.h"
#include "platform/media/media_device.h"
#include "platform/video/video_player.h"
#include "player/backgrounds/backgrounds_stage.h"
#include "player/playback/ui/playback_control.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"

using namespace melodrix;
namespace fs = std::filesystem;

namespace {

// Clock ticks of CPU (user + system) that process `pid` has used so far.
long long cpuTicks(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string line;
    std::getline(in, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long utime = 0;
    long long stime = 0;
    // Fields 3 .. 15 after the name: state is field 3, utime 14, stime 15.
    for (int k = 3; k <= 15 && fields >> field; ++k) {
        if (k == 14) utime = std::stoll(field);
        if (k == 15) stime = std::stoll(field);
    }
    return utime + stime;
}

struct CpuMeter {
    std::string pid;
    long long startTicks = 0;
    void start() { startTicks = cpuTicks(pid); }
    double percentOver(double seconds) const {
        return 100.0 * double(cpuTicks(pid) - startTicks) / double(sysconf(_SC_CLK_TCK)) / seconds;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: video_background_bench PROGRAM_DATA KAR CLIP_FOLDER [S] [PID]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const fs::path programData = argv[1];
    const fs::path kar = argv[2];
    const QString clipFolder = QString::fromLocal8Bit(argv[3]);
    const int secondsPerSong = argc > 4 ? std::stoi(argv[4]) : 22;
    const std::string otherPid = argc > 5 ? argv[5] : "";
    QTemporaryDir home;

    backgrounds::BackgroundsStage stage(programData, home.path().toStdString());
    window::MainWindow& window = stage.window();
    playback::PlaybackControl& control = stage.control();
    int failures = 0;
    QObject::connect(&window.wMP(), &video::VideoPlayer::failed, [&](const QString& message) {
        std::printf("FAIL the clip failed: %s\n", qPrintable(message));
        ++failures;
    });
    int frames = 0;
    QObject::connect(&window.wMP(), &video::VideoPlayer::frameReady, [&] { ++frames; });

    window::SettingsPanel& panel = stage.panel();
    panel.File2->setPath(clipFolder);
    panel.cmdClipImg.setValue(true);
    app.processEvents();

    // Auto play: the song's end runs the clip step and the next song.
    int songNumber = 1;
    const int songs = 3;
    bool finished = false;
    const auto nextSong = [&] {
        if (songNumber == songs) {
            finished = true;
            return;
        }
        ++songNumber;
        control.clipStep();
        if (songNumber == songs) {
            // The mode change between songs, as the user makes it on the panel.
            panel.show();
            panel.cmdScreen.setValue(true);
            app.processEvents();
            panel.hide();
        }
        stage.play(kar);
    };
    control.setSequencing(sources::Source::KaraokeFiles, nextSong);
    control.setSequencing(sources::Source::Disc, nextSong);

    // Each song: 3 s to settle, then CPU over the rest; the window shot every 0.5 s.
    CpuMeter self{std::to_string(getpid())};
    CpuMeter other{otherPid};
    QElapsedTimer songClock;
    QByteArray lastHash;
    int shots = 0;
    int stills = 0;
    int measuredFrames = 0;
    bool measuring = false;
    double totalSeconds = 0;
    QTimer tick;
    tick.setInterval(500);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 at = songClock.elapsed();
        if (!measuring && at >= 3000) {
            measuring = true;
            self.start();
            if (!otherPid.empty()) other.start();
            measuredFrames = frames;
        }
        const QImage shot =
            QGuiApplication::primaryScreen()
                ->grabWindow(0, window.x(), window.y(), window.width(), window.height())
                .toImage();
        const QByteArray hash = QCryptographicHash::hash(
            QByteArrayView(shot.constBits(), shot.sizeInBytes()), QCryptographicHash::Md5);
        ++shots;
        // The first seconds of a song may load a new clip: a still picture there is a start.
        if (hash == lastHash) {
            if (measuring) ++stills;
            std::printf("%s song %d at %.1f s: the screen did not change in 0.5 s\n",
                        measuring ? "FAIL" : "start:", songNumber, at / 1000.0);
        }
        lastHash = hash;
        if (at >= secondsPerSong * 1000) {
            const double seconds = (at - 3000) / 1000.0;
            totalSeconds += at / 1000.0;
            std::printf("song %d, %s %dx%d: program %.1f %% of a core", songNumber,
                        panel.cmdScreen.value() ? "full screen" : "window", window.width(),
                        window.height(), self.percentOver(seconds));
            if (!otherPid.empty())
                std::printf(", pid %s %.1f %%", otherPid.c_str(), other.percentOver(seconds));
            std::printf(", %.1f frames/s shown, clip %s\n", (frames - measuredFrames) / seconds,
                        qPrintable(QFileInfo(window.wMP().fileName()).fileName()));
            shot.save(QStringLiteral("video_bench_song%1.png").arg(songNumber));
            measuring = false;
            songClock.restart();
            lastHash.clear();
            // The song's end as the media device reports it at a natural end: the device is
            // stopped quietly first (its own notice would be a stop's, not an end's).
            window.MCI().blockSignals(true);
            window.MCI().command(QStringLiteral("Stop"));
            app.processEvents();
            window.MCI().blockSignals(false);
            control.MCI_Done(media::MediaDevice::kNotifySuccessful);
            if (finished) app.quit();
        }
    });
    stage.play(kar);
    songClock.start();
    tick.start();
    app.exec();

    std::printf("%d songs, %.0f s, %d screenshots, %d without change; %d failures\n", songs,
                totalSeconds, shots, stills, failures);
    return failures == 0 && stills == 0 ? 0 : 1;
}
