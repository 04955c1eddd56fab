/*
 * Plays one song from the command line and prints its position at regular intervals. The options
 * are read first; then the synth is made ready, the device opens the file, tempo, mute and key are
 * set, and Play is given before the event loop starts. From there a timer prints the lines, until
 * the device's done signal stores its code and quits the loop. With --wav the rendering thread
 * also fills a recorder, which is written out after the loop. The result is 2 for wrong usage, 1
 * when done never came or the WAV could not be written, otherwise 0.
 */
#include "platform/media/inspect_play.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include "platform/media/midi_synth.h"
#include "platform/media/system_media_device.h"

namespace melodrix::media {

namespace {

// The ranges named here are repeated by hand in the parseInt calls of runInspectPlay; change both
// together.
void printUsage() {
    std::fprintf(
        stderr,
        "usage: play FILE [--seconds S] [--every MS] [--tempo PERCENT] [--key SEMITONES]\n"
        "            [--mute CHANNEL] [--wav OUT.wav]\n"
        "  plays FILE (MIDI, or audio: WAV, MP3, OGG, Opus, FLAC, M4A) on the media device,\n"
        "  printing every MS ms (default 100, at least 10) the wall time, the position (MIDI:\n"
        "  sixteenths, audio: ms of song time) and the mode; --seconds stops after S s;\n"
        "  --tempo (50..200) and --key (-12..12) change the song, --mute (1..16) silences a\n"
        "  MIDI song's channel, as the guide melody key does; --wav plays on the null\n"
        "  output and writes the rendered sound to a 16-bit WAV file\n");
}

// The rendered sound as 16-bit samples, gathered on the rendering thread.
struct WavRecorder {
    // Guards `samples`: write() holds it to the end, so that a late add() cannot move the vector
    // while it is being walked.
    std::mutex mutex;
    std::vector<std::int16_t> samples;

    void add(const float* interleaved, int frames) {
        std::lock_guard lock(mutex);
        for (int i = 0; i < 2 * frames; ++i) {
            // Louder sound is clipped instead of wrapping round in 16 bits: 1.2 becomes 32767 and
            // -1.2 becomes -32767.
            const float clamped = std::clamp(interleaved[i], -1.0f, 1.0f);
            samples.push_back(static_cast<std::int16_t>(std::lround(clamped * 32767.0f)));
        }
    }

    bool write(const std::string& path) {
        std::lock_guard lock(mutex);
        std::ofstream out(path, std::ios::binary);
        // WAV numbers are little-endian; shifting the bytes out gives that order on any machine,
        // so 300 is written as 2C 01 00 00.
        const auto put32 = [&](std::uint32_t v) {
            const char bytes[] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
            out.write(bytes, 4);
        };
        const auto put16 = [&](std::uint16_t v) {
            const char bytes[] = {char(v), char(v >> 8)};
            out.write(bytes, 2);
        };
        const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
        out.write("RIFF", 4);
        // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
        // for the data header make 36. With 1000 stereo frames, dataBytes is 4000 and this is
        // 4036.
        put32(36 + dataBytes);
        out.write("WAVEfmt ", 8);
        put32(16);
        put16(1);  // PCM
        put16(2);
        put32(MidiSynth::kSampleRate);
        // Bytes per second: two channels of two bytes make 4 per frame, the frame size written
        // next.
        put32(MidiSynth::kSampleRate * 4);
        put16(4);
        put16(16);
        out.write("data", 4);
        put32(dataBytes);
        for (const std::int16_t sample : samples) put16(static_cast<std::uint16_t>(sample));
        // A failed open leaves the stream in a failed state in which writes do nothing, so this
        // also reports a path that cannot be created.
        return static_cast<bool>(out);
    }
};

// A whole number from `text` within [low, high]; nothing when it is not one.
std::optional<int> parseInt(const char* text, int low, int high) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Refuses empty text and trailing characters such as "12x". strtol stops at the limits of long
    // on overflow, so huge numbers fail the range check.
    if (end == text || *end != '\0' || value < low || value > high) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

// `argv` holds the arguments alone: reading starts at index 0, so a program name there would be
// taken for the file.
int runInspectPlay(int argc, char** argv) {
    QString path;
    double seconds = -1;
    int every = 100;
    // Empty means the option was not given and the song's own setting is left alone, which differs
    // from asking for key 0.
    std::optional<int> tempo;
    std::optional<int> key;
    std::optional<int> mute;
    std::string wavPath;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // Set inside the conditions below, and `i` moves on only once the value is accepted.
        // "--tempo 300" thus fails its own branch, reaches the "--" test and prints the usage,
        // while the -5 of "--key -5" is consumed as a value.
        std::optional<int> number;
        if (arg == "--seconds" && hasValue) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--every" && hasValue && (number = parseInt(argv[i + 1], 10, 60000))) {
            every = *number;
            ++i;
        } else if (arg == "--tempo" && hasValue && (number = parseInt(argv[i + 1], 50, 200))) {
            tempo = number;
            ++i;
        } else if (arg == "--key" && hasValue && (number = parseInt(argv[i + 1], -12, 12))) {
            key = number;
            ++i;
        } else if (arg == "--mute" && hasValue && (number = parseInt(argv[i + 1], 1, 16))) {
            mute = number;
            ++i;
        } else if (arg == "--wav" && hasValue) {
            wavPath = argv[++i];
        } else if (arg == "-h" || arg == "--help" || arg.rfind("--", 0) == 0) {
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

    // Made only when the caller has no application object. Declared before the synth and the
    // device, so it is destroyed after them.
    std::unique_ptr<QCoreApplication> ownApp;
    if (!QCoreApplication::instance()) {
        // Static because QCoreApplication keeps referring to argc and argv for as long as it
        // lives.
        static int fakeArgc = 1;
        static char name[] = "media-play";
        static char* fakeArgv[] = {name, nullptr};
        ownApp = std::make_unique<QCoreApplication>(fakeArgc, fakeArgv);
    }

    // The program loads its SoundFont at start; waiting for it here keeps the figures of the
    // song itself free of it, as in the program.
    WavRecorder recorder;
    MidiSynth::Options options;
    if (!wavPath.empty()) {
        options.output = MidiSynth::Output::Null;
        // Runs on the rendering thread. The recorder is declared before the synth and so outlives
        // it.
        options.rendered = [&recorder](const float* interleaved, int frames) {
            recorder.add(interleaved, frames);
        };
    }
    MidiSynth synth(options);
    synth.waitUntilReady(std::chrono::seconds(30));
    const std::string font = synth.soundFont();
    std::printf("# file %s\n# SoundFont %s (%.2f s), output %s\n",
                QFileInfo(path).absoluteFilePath().toLocal8Bit().constData(),
                font.empty() ? "none" : font.c_str(), synth.soundFontLoadSeconds(),
                synth.outputName().c_str());
    if (!synth.problem().empty()) std::printf("# %s\n", synth.problem().c_str());

    SystemMediaDevice device(synth);
    QElapsedTimer clock;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    // Negative until the done signal arrives; the exit status depends on that.
    int doneCode = -1;
    auto printLine = [&] {
        std::printf("%8.3f  %8d  %s\n", clock.elapsed() / 1000.0, device.position(),
                    MediaDevice::modeName(device.mode()).toLatin1().constData());
        std::fflush(stdout);
    };
    QObject::connect(&sampler, &QTimer::timeout, printLine);
    QObject::connect(&device, &MediaDevice::done, [&](int code, const QString& reason) {
        doneCode = code;
        // Stopped first, so that the line printed next, read before the device closes, is the last
        // one.
        sampler.stop();
        printLine();
        std::printf("Done %d\n", code);
        std::fflush(stdout);
        if (!reason.isEmpty()) {
            std::fprintf(stderr, "not played: %s\n", reason.toUtf8().constData());
        }
        device.close();
        QCoreApplication::quit();
    });
    if (seconds >= 0) {
        // Only stops the device: the loop is left through the done handler. The time counts from
        // here, before the file is opened, so 2.5 means 2500 ms from this call.
        QTimer::singleShot(static_cast<int>(seconds * 1000), &device, [&] { device.stop(); });
    }
    std::printf("  time_s  position  mode\n");
    device.setFileName(path);
    // Started before Open, so the printed times include opening the file.
    clock.start();
    device.command(QStringLiteral("Open"));
    if (!device.openFailure().isEmpty())
        std::printf("# cannot play: %s\n", device.openFailure().toLocal8Bit().constData());
    if (tempo) {
        device.setTempoPercent(*tempo);
        // The setter's result is read back, since that is how a song that cannot change its tempo
        // shows here; mute and key are checked the same way.
        if (device.tempoPercent() != *tempo)
            std::printf("# tempo not changed: the file does not support it\n");
    }
    if (mute) {
        // Channels are 1 to 16 on the command line and 0 to 15 in the device: --mute 4 silences
        // channel 3.
        device.setMutedChannel(*mute - 1);
        if (device.mutedChannel() != *mute - 1)
            std::printf("# channel not muted: the file does not support it\n");
    }
    if (key) {
        device.setTranspose(*key);
        if (device.transpose() != *key)
            std::printf("# key not changed: the file does not support it\n");
    }
    // Given after the settings, so that the song starts with them.
    device.command(QStringLiteral("Play"));
    device.setUpdateInterval(10);
    sampler.start(every);
    QCoreApplication::exec();
    device.exit();
    if (!wavPath.empty() && !recorder.write(wavPath)) {
        std::fprintf(stderr, "play: cannot write %s\n", wavPath.c_str());
        return 1;
    }
    // Any code from 0 up counts as success here; the code itself is in the "Done" line.
    return doneCode >= 0 ? 0 : 1;
}

}  // namespace melodrix::media
