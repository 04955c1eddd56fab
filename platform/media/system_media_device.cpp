/*
 * Turns open, play, stop and close commands into work on one of two sources, a parsed MIDI song or
 * a decoded audio file, and reports how each play ended. The device's own thread owns the mode and
 * all other state; the rendering and measuring threads only post results back to it. Each posted
 * result carries the serial of the play or open it belongs to, and one that no longer matches is
 * dropped. Opening first closes the former file, and a failed open still leaves the device
 * Stopped, so the failure surfaces when play() is called.
 */
#include "platform/media/system_media_device.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include "platform/media/decoded_audio.h"
#include "platform/media/midi_synth.h"
#include "platform/media/sound_output.h"

namespace melodrix::media {

namespace {

// Songs are a few hundred kilobytes; anything this large named like a MIDI file is not one, and
// reading it whole could exhaust memory.
constexpr qint64 kMaxMidiFileBytes = 64 * 1024 * 1024;

// The nice value of a loudness measurement's thread (Linux sets it per thread).
constexpr int kMeasuringNice = 10;

// A file that cannot be opened or holds fewer than four bytes gives false, so kindOfFile() then
// treats it as audio.
bool startsWithMidiHeader(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("MThd");
}

// Suffixes are written in lower case and without the dot, because kindOfFile() lowers the name's
// suffix before comparing.
struct KindOfSuffix {
    const char* suffix;
    SystemMediaDevice::Kind kind;
};
// Which source plays each file kind.
constexpr std::array kKindOfSuffix{
    KindOfSuffix{"mid", SystemMediaDevice::Kind::Midi},
    KindOfSuffix{"midi", SystemMediaDevice::Kind::Midi},
    KindOfSuffix{"kar", SystemMediaDevice::Kind::Midi},
    KindOfSuffix{"wav", SystemMediaDevice::Kind::Audio},
    KindOfSuffix{"mp3", SystemMediaDevice::Kind::Audio},
    KindOfSuffix{"ogg", SystemMediaDevice::Kind::Audio},
    KindOfSuffix{"oga", SystemMediaDevice::Kind::Audio},
    KindOfSuffix{"opus", SystemMediaDevice::Kind::Audio},
    KindOfSuffix{"flac", SystemMediaDevice::Kind::Audio},
    KindOfSuffix{"m4a", SystemMediaDevice::Kind::Audio},
    KindOfSuffix{"aac", SystemMediaDevice::Kind::Audio},
};

// Refused leaves the switch and shares the failure code at the end. With no default case, a
// compiler can warn when a new reason is left unhandled.
int notifyCodeOf(MidiSynth::SongEndReason reason) {
    switch (reason) {
        case MidiSynth::SongEndReason::Natural:
            return MediaDevice::kNotifySuccessful;
        case MidiSynth::SongEndReason::Superseded:
            return MediaDevice::kNotifySuperseded;
        case MidiSynth::SongEndReason::Refused:
            break;
    }
    return MediaDevice::kNotifyFailure;
}

}  // namespace

// The name wins over the content: "Song.MID" is Midi without the file being read, and a MIDI file
// named "x.wav" is still handed to the audio decoder. Only a suffix missing from the table, or no
// suffix, leads to a look at the first bytes.
SystemMediaDevice::Kind SystemMediaDevice::kindOfFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const auto& entry : kKindOfSuffix)
        if (suffix == QLatin1String(entry.suffix)) return entry.kind;
    return startsWithMidiHeader(path) ? Kind::Midi : Kind::Audio;
}

SystemMediaDevice::SystemMediaDevice(MidiSynth& synth, QObject* parent)
    : MediaDevice(parent), m_synth(synth) {
    // Qt's default coarse timer may be off by about 5 percent; short update intervals need
    // millisecond accuracy.
    m_updateTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_updateTimer, &QTimer::timeout, this, [this] {
        if (m_mode == Mode::Playing) emit statusUpdate();
    });
    // The synthesizer loads its SoundFont on its own thread; its verdict is picked up here.
    m_problemTimer.setInterval(100);
    connect(&m_problemTimer, &QTimer::timeout, this, &SystemMediaDevice::checkSynthProblem);
    m_problemTimer.start();
}

// Calls stopSound() rather than stop(), so no end of play is reported from a device being
// destroyed. The audio source is detached before m_audio is freed, since the output's thread may
// still be reading it.
SystemMediaDevice::~SystemMediaDevice() {
    // Joined before the object goes: a measurement posts its result to it.
    stopMeasuring();
    // Destroying a jthread joins it. All of them were asked to stop beforehand, so they wind down
    // side by side instead of one after another.
    m_measuring.clear();
    if (m_mode == Mode::Playing) stopSound();
    if (m_audio) m_synth.output().detach(m_audio.get());
}

// Silences the source only; the mode, the update timer and the report of the end are left to the
// caller.
void SystemMediaDevice::stopSound() {
    if (m_kind == Kind::Midi) {
        m_synth.stopSong();
    } else if (m_kind == Kind::Audio && m_audio) {
        m_audio->stop();
        m_synth.output().silence();
    }
}

// Polled until the synthesizer is ready, then the timer stops for good, so a device emits the
// synthesizer's problem at most once.
void SystemMediaDevice::checkSynthProblem() {
    if (!m_synth.isReady()) return;
    m_problemTimer.stop();
    const auto text = m_synth.problem();
    if (!text.empty()) {
        m_problem = QString::fromStdString(text);
        emit problem(m_problem);
    }
}

// Only stores the name: the file already open stays open, and keeps playing, until open() is
// called.
void SystemMediaDevice::setFileName(const QString& path) {
    if (m_mode != Mode::Exited) m_fileName = path;
}

void SystemMediaDevice::open() {
    if (m_mode == Mode::Exited) return;
    if (m_mode == Mode::Playing) {
        stopSound();
        endPlay(kNotifySuperseded);
    }
    // Must come before the new kind is set, because close() resets m_kind. It also raises
    // m_openSerial, which makes a late loudness result of the former file stale.
    close();
    m_kind = kindOfFile(m_fileName);
    m_openFailed = false;
    m_openFailure.clear();
    if (m_kind == Kind::Midi)
        openMidi();
    else
        openAudio();
    m_heldPosition = 0;
    m_mode = Mode::Stopped;
    resetKeyAndTempo();
    // Last, because startMeasuring() copies the kind, the MIDI bytes and the open serial, which
    // have to be those of the new file.
    if (m_leveling && !m_openFailed) startMeasuring();
}

// A file that is already open is not measured; it has to be opened again.
void SystemMediaDevice::enableLoudnessLeveling(std::shared_ptr<LoudnessMemory> memory) {
    m_leveling = true;
    m_loudnessMemory = std::move(memory);
}

void SystemMediaDevice::stopMeasuring() {
    for (auto& measuring : m_measuring) measuring->thread.request_stop();
}

// Gives the thread its own copies of the path, MIDI bytes and serial, since close() may clear or
// change the members while it runs. What it still reaches through the device, the synthesizer and
// the posting of the result, is covered by the destructor joining every thread.
void SystemMediaDevice::startMeasuring() {
    // Erasing joins the thread, which is quick here: setting the flag is the last thing it does.
    std::erase_if(m_measuring, [](const auto& measuring) { return measuring->finished.load(); });
    // Held by pointer so that the flag's address, which the thread keeps, stays valid when the
    // vector grows.
    auto measuring = std::make_unique<Measuring>();
    const std::uint64_t serial = m_openSerial;
    const bool midi = m_kind == Kind::Midi;
    const std::string path = QFileInfo(m_fileName).absoluteFilePath().toStdString();
    measuring->thread =
        std::jthread([this, serial, midi, path, midiFile = m_midiFile, memory = m_loudnessMemory,
                      done = &measuring->finished](std::stop_token stop) {
            std::string identity;
            std::optional<SongLoudness> loudness;
            // A recalled loudness skips the measurement. A measured one is kept only if there is
            // an identity to keep it under.
            if (memory) loudness = memory->recall(path, &identity);
            if (!loudness && midi) {
                // The synthesizer's SoundFont, once it has found one.
                while (!m_synth.isReady() && !stop.stop_requested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                loudness = midiFileLoudness(midiFile, m_synth.soundFont(), stop);
                if (loudness && memory && !identity.empty()) memory->keep(identity, *loudness);
            } else if (!loudness) {
                loudness = audioFileLoudness(path, stop);
                if (loudness && memory && !identity.empty()) memory->keep(identity, *loudness);
            }
            if (!stop.stop_requested()) {
                // Queued, so the result is handled on the device's thread. The stop check above
                // spares needless posts; a stop that comes just after it is caught by the serial.
                QMetaObject::invokeMethod(
                    this, [this, serial, loudness] { onLoudnessMeasured(serial, loudness); },
                    Qt::QueuedConnection);
            }
            *done = true;
        });
    m_measuring.push_back(std::move(measuring));
}

// Example: file A is opened with serial 1 and file B with serial 2; A's result arrives carrying 1
// and is dropped. An empty loudness also settles the matter, meaning the file could not be
// measured.
void SystemMediaDevice::onLoudnessMeasured(std::uint64_t serial,
                                           std::optional<SongLoudness> loudness) {
    if (serial != m_openSerial || m_mode == Mode::NotOpen || m_mode == Mode::Exited) return;
    m_loudness = loudness;
    m_loudnessSettled = true;
    // The gain belongs to the shared output, so it is touched only while this device plays;
    // otherwise play() applies it.
    if (m_mode == Mode::Playing) applySongGain(false);
    emit loudnessSettled();
}

// Without a known loudness the gain is set to 0 dB, which also removes the correction left by the
// song before.
void SystemMediaDevice::applySongGain(bool atOnce) {
    const double db = m_loudness ? loudnessGainDb(*m_loudness) : 0.0;
    m_synth.output().setSongGain(static_cast<float>(linearGain(db)), atOnce);
}

void SystemMediaDevice::volumeChanged() {
    m_synth.output().setVolume(static_cast<float>(volumePercent()) / 100.0f);
}

// A decoded file belongs to this device alone, so it takes the new values even while stopped. The
// muted channel applies to MIDI only.
void SystemMediaDevice::keyOrTempoChanged() {
    // Only the playing song is the synthesizer's; the values of an open song wait for Play.
    if (m_kind == Kind::Midi && m_mode == Mode::Playing) {
        m_synth.setTranspose(transpose());
        m_synth.setTempoPercent(tempoPercent());
        m_synth.setMutedChannel(mutedChannel());
    } else if (m_kind == Kind::Audio && m_audio) {
        m_audio->setKeyTempo(transpose(), tempoPercent());
    }
}

// On success both m_midiFile and m_tempo are filled; on failure both are empty and m_openFailed is
// set. play() relies on this when it uses m_tempo unchecked. A file of exactly 64 MiB is still
// accepted.
void SystemMediaDevice::openMidi() {
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxMidiFileBytes) {
        m_openFailed = true;
        m_openFailure = file.exists() ? QStringLiteral("cannot read the MIDI file")
                                      : QStringLiteral("no such file");
        return;
    }
    const QByteArray bytes = file.readAll();
    m_midiFile.assign(bytes.begin(), bytes.end());
    m_tempo = TempoMap::fromMidi(m_midiFile);
    // A track that claims more bytes than the file holds, with no timed event before the file
    // ends: the synthesizer refuses the file, and there is nothing in it to play either. Told as
    // a failure, not as a song that ended at once.
    if (m_tempo && m_tempo->truncated() && m_tempo->lastTick() == 0) {
        m_tempo.reset();
    }
    if (!m_tempo) {
        m_openFailed = true;
        m_openFailure = QStringLiteral("not a standard MIDI file");
        m_midiFile.clear();
    }
}

// m_audio is null exactly when m_openFailed gets set here, so play() may use it after checking the
// flag alone.
void SystemMediaDevice::openAudio() {
    std::string reason;
    m_audio = DecodedAudio::open(QFileInfo(m_fileName).absoluteFilePath().toStdString(), &reason);
    if (!m_audio) {
        m_openFailed = true;
        m_openFailure = QString::fromStdString(reason);
    }
}

// Starts from the beginning each time; there is no resuming. A call while already playing does
// nothing.
void SystemMediaDevice::play() {
    if (m_mode == Mode::Exited || m_mode == Mode::Playing) return;
    // Comes before the checks so that a play that cannot start is also reported as a finished one,
    // with a failure code and a reason.
    beginPlay();
    ++m_playSerial;
    if (m_mode == Mode::NotOpen || m_openFailed) {
        endPlay(kNotifyFailure,
                m_mode == Mode::NotOpen ? QStringLiteral("no file open") : m_openFailure);
        return;
    }
    m_mode = Mode::Playing;
    // From here on this is the floor of position(), so the end of the previous play must not
    // linger in it.
    m_heldPosition = 0;
    // This song's loudness correction, or none yet: it glides in when its measurement ends.
    applySongGain(true);
    // A sound server lost during an earlier song is tried again for this one.
    m_synth.output().reopenIfLost();
    // Songs end on the rendering thread; the news is posted back here, where a stale one (for a
    // play already stopped) is recognised by its serial number.
    QPointer<SystemMediaDevice> self(this);
    const std::uint64_t serial = m_playSerial;
    if (m_kind == Kind::Midi) {
        m_synth.setTranspose(transpose());
        m_synth.setTempoPercent(tempoPercent());
        m_synth.setMutedChannel(mutedChannel());
        m_synth.startSong(m_midiFile, m_tempo->lastTick(),
                          [self, serial](MidiSynth::SongEndReason reason) {
                              QMetaObject::invokeMethod(
                                  self.data(),
                                  [self, serial, code = notifyCodeOf(reason)] {
                                      if (self) self->onMidiEnded(serial, code);
                                  },
                                  Qt::QueuedConnection);
                          });
    } else {
        // The synthesizer may be mid-song on another device: the output plays one source.
        m_synth.stopSong();
        // Key, tempo and end callback are in place before attach() hands the source to the
        // output's thread.
        m_audio->setKeyTempo(transpose(), tempoPercent());
        m_audio->start([self, serial](DecodedAudio::EndReason reason) {
            const int code =
                reason == DecodedAudio::EndReason::Natural ? kNotifySuccessful : kNotifyFailure;
            QMetaObject::invokeMethod(
                self.data(),
                [self, serial, code] {
                    if (self) self->onAudioEnded(serial, code);
                },
                Qt::QueuedConnection);
        });
        m_synth.output().attach(m_audio.get());
    }
    // With interval 0 the timer stays off and the song plays without status updates.
    if (m_interval > 0) m_updateTimer.start(m_interval);
}

// Example: play 5 is stopped and play 6 started; an end posted for 5 no longer matches and cannot
// stop 6.
void SystemMediaDevice::onMidiEnded(std::uint64_t serial, int notifyCode) {
    if (serial != m_playSerial || m_mode != Mode::Playing || m_kind != Kind::Midi) return;
    // A song that ran out reports its exact last position: 1920 ticks at 480 per quarter are 16
    // sixteenths. This is worked out before the mode changes, because position() reads the live
    // value only while Playing.
    m_heldPosition = notifyCode == kNotifySuccessful ? m_tempo->sixteenthOfTick(m_tempo->lastTick())
                                                     : position();
    m_mode = Mode::Stopped;
    m_updateTimer.stop();
    endPlay(notifyCode, QStringLiteral("the synthesizer could not play the file"));
}

void SystemMediaDevice::onAudioEnded(std::uint64_t serial, int notifyCode) {
    if (serial != m_playSerial || m_mode != Mode::Playing || m_kind != Kind::Audio) return;
    // What is heard can trail what was rendered, so the larger of the two is held as the end
    // position.
    m_heldPosition = std::max<qint32>(
        position(), static_cast<qint32>(std::min<std::uint32_t>(
                        m_audio->renderedMs(), std::numeric_limits<qint32>::max())));
    m_mode = Mode::Stopped;
    m_updateTimer.stop();
    const QString failure = QString::fromStdString(m_audio->failure());
    endPlay(notifyCode, failure.isEmpty() ? QStringLiteral("no sound could be decoded") : failure);
}

// The position is read first: once the sound is stopped or the mode changed, the live value is
// gone.
void SystemMediaDevice::stop() {
    if (m_mode != Mode::Playing) return;
    m_heldPosition = position();
    stopSound();
    m_mode = Mode::Stopped;
    m_updateTimer.stop();
    endPlay(kNotifyAborted);
}

// Works in any mode but Exited, also with nothing open. A running play is stopped first, which
// reports it as aborted, and only then are its data released.
void SystemMediaDevice::close() {
    if (m_mode == Mode::Exited) return;
    stop();
    if (m_audio) {
        // Detached first: the output's thread may be rendering it right now.
        m_synth.output().detach(m_audio.get());
        m_audio.reset();
    }
    m_midiFile.clear();
    m_tempo.reset();
    // Raised even when no file was open, so a loudness result still on its way can never match a
    // later open.
    ++m_openSerial;
    stopMeasuring();
    m_loudness.reset();
    m_loudnessSettled = false;
    m_kind = Kind::None;
    m_openFailed = false;
    m_heldPosition = 0;
    m_mode = Mode::NotOpen;
}

// Final: afterwards setFileName(), open(), play() and close() return at once. The mode is set last
// because close() would do nothing if it were already Exited.
void SystemMediaDevice::exit() {
    if (m_mode == Mode::Exited) return;
    close();
    m_updateTimer.stop();
    m_problemTimer.stop();
    m_mode = Mode::Exited;
}

// Out-of-range values are clamped: -5 becomes 0 and 70000 becomes 65535. Zero has to stop the
// timer, as a QTimer with interval 0 would fire on every pass of the event loop. When nothing
// plays, the value waits for play().
void SystemMediaDevice::setUpdateInterval(int milliseconds) {
    m_interval = std::clamp(milliseconds, 0, 65535);
    if (m_interval == 0)
        m_updateTimer.stop();
    else if (m_mode == Mode::Playing)
        m_updateTimer.start(m_interval);
}

// The unit depends on the source: sixteenths for MIDI, milliseconds for audio. Milliseconds are
// capped at the largest qint32, about 24.8 days, so that they cannot turn negative.
qint32 SystemMediaDevice::livePosition() const {
    if (m_kind == Kind::Midi && m_tempo) return m_tempo->sixteenthOfTick(m_synth.songTick());
    if (m_kind == Kind::Audio && m_audio) {
        const std::uint32_t ms = m_audio->songMsAt(m_synth.output().heardFrames());
        return static_cast<qint32>(std::min<std::uint32_t>(ms, std::numeric_limits<qint32>::max()));
    }
    return 0;
}

// Reading it while playing also raises the held value: if 12 was reported and the live position
// now gives 11, the answer stays 12.
qint32 SystemMediaDevice::position() const {
    if (m_mode != Mode::Playing) return m_heldPosition;
    // Never behind what was already reported.
    m_heldPosition = std::max(m_heldPosition, livePosition());
    return m_heldPosition;
}

}  // namespace melodrix::media
