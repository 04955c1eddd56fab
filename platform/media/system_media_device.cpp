#include "platform/media/system_media_device.h"

#include <algorithm>
#include <limits>

#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QMetaObject>
#include <QPointer>

#include "platform/media/midi_synth.h"

namespace melodrix::media {

namespace {

// Songs are a few hundred kilobytes; anything this large named like a MIDI file is not one, and
// reading it whole could exhaust memory.
constexpr qint64 kMaxMidiFileBytes = 64 * 1024 * 1024;

// A sampled file whose position has not moved for this many watchdog ticks (1 s each) while it
// should play is given up as a failure, so that a stuck decoder never leaves the song hanging.
constexpr int kStallTicks = 10;

bool startsWithMidiHeader(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("MThd");
}

}  // namespace

SystemMediaDevice::SystemMediaDevice(MidiSynth& synth, QObject* parent)
    : MediaDevice(parent), m_synth(synth) {
    m_updateTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_updateTimer, &QTimer::timeout, this, [this] {
        if (m_mode == Mode::Playing) emit statusUpdate();
    });
    // The synthesizer loads its SoundFont on its own thread; its verdict is picked up here.
    m_problemTimer.setInterval(100);
    connect(&m_problemTimer, &QTimer::timeout, this, &SystemMediaDevice::checkSynthProblem);
    m_problemTimer.start();
    m_stallTimer.setInterval(1000);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] {
        if (m_mode != Mode::Playing || m_kind != Kind::Sampled || !m_sampled) {
            m_stallTimer.stop();
            return;
        }
        const qint64 now = m_sampled->position();
        m_stallTicks = now == m_stallPosition ? m_stallTicks + 1 : 0;
        m_stallPosition = now;
        if (m_stallTicks >= kStallTicks) onSampledFailed();
    });
}

SystemMediaDevice::~SystemMediaDevice() {
    if (m_kind == Kind::Midi && m_mode == Mode::Playing) m_synth.stopSong();
}

void SystemMediaDevice::checkSynthProblem() {
    if (!m_synth.isReady()) return;
    m_problemTimer.stop();
    const auto text = m_synth.problem();
    if (!text.empty()) {
        m_problem = QString::fromStdString(text);
        emit problem(m_problem);
    }
}

void SystemMediaDevice::setFileName(const QString& path) {
    if (m_mode != Mode::Exited) m_fileName = path;
}

void SystemMediaDevice::open() {
    if (m_mode == Mode::Exited) return;
    if (m_mode == Mode::Playing) {
        if (m_kind == Kind::Midi) m_synth.stopSong();
        endPlay(kNotifySuperseded);
    }
    close();
    const QString suffix = QFileInfo(m_fileName).suffix().toLower();
    if (suffix == QLatin1String("mid") || suffix == QLatin1String("midi") ||
        suffix == QLatin1String("kar"))
        m_kind = Kind::Midi;
    else if (suffix == QLatin1String("wav") || suffix == QLatin1String("mp3"))
        m_kind = Kind::Sampled;
    else
        m_kind = startsWithMidiHeader(m_fileName) ? Kind::Midi : Kind::Sampled;
    m_openFailed = false;
    if (m_kind == Kind::Midi)
        openMidi();
    else
        openSampled();
    m_heldPosition = 0;
    m_mode = Mode::Stopped;
    resetKeyAndTempo();
}

void SystemMediaDevice::keyOrTempoChanged() {
    // Only the playing song is the synthesizer's; the values of an open song wait for Play.
    if (m_kind == Kind::Midi && m_mode == Mode::Playing) {
        m_synth.setTranspose(transpose());
        m_synth.setTempoPercent(tempoPercent());
    }
}

void SystemMediaDevice::openMidi() {
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxMidiFileBytes) {
        m_openFailed = true;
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
        m_midiFile.clear();
    }
}

void SystemMediaDevice::ensureSampledPlayer() {
    if (m_sampled) return;
    m_sampled = new QMediaPlayer(this);
    // Qt Multimedia only plays to the end with an audio output attached, even without a device.
    m_sampledOutput = new QAudioOutput(this);
    m_sampled->setAudioOutput(m_sampledOutput);
    connect(m_sampled, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::InvalidMedia) {
                    onSampledFailed();
                } else if (status == QMediaPlayer::EndOfMedia && m_kind == Kind::Sampled &&
                           m_mode == Mode::Playing) {
                    m_heldPosition = position();
                    m_mode = Mode::Stopped;
                    m_updateTimer.stop();
                    endPlay(kNotifySuccessful);
                }
            });
    connect(m_sampled, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString&) {
                if (error != QMediaPlayer::NoError) onSampledFailed();
            });
}

void SystemMediaDevice::openSampled() {
    const QFileInfo info(m_fileName);
    if (!info.isFile() || info.size() == 0) {
        m_openFailed = true;
        return;
    }
    ensureSampledPlayer();
    m_sampledFailed = false;
    m_sampled->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
}

void SystemMediaDevice::onSampledFailed() {
    if (m_kind != Kind::Sampled) return;
    m_sampledFailed = true;
    if (m_mode == Mode::Playing) {
        m_sampled->stop();
        m_mode = Mode::Stopped;
        m_updateTimer.stop();
        endPlay(kNotifyFailure);
    }
}

void SystemMediaDevice::play() {
    if (m_mode == Mode::Exited || m_mode == Mode::Playing) return;
    beginPlay();
    ++m_playSerial;
    if (m_mode == Mode::NotOpen || m_openFailed || (m_kind == Kind::Sampled && m_sampledFailed)) {
        endPlay(kNotifyFailure);
        return;
    }
    m_mode = Mode::Playing;
    m_heldPosition = 0;
    if (m_kind == Kind::Midi) {
        // The song ends on the rendering thread; the news is posted back here, where a stale
        // one (for a play already stopped) is recognised by its serial number.
        QPointer<SystemMediaDevice> self(this);
        const std::uint64_t serial = m_playSerial;
        m_synth.setTranspose(transpose());
        m_synth.setTempoPercent(tempoPercent());
        m_synth.startSong(
            m_midiFile, m_tempo->lastTick(), [self, serial](MidiSynth::SongEndReason reason) {
                const int code = reason == MidiSynth::SongEndReason::Natural ? kNotifySuccessful
                                 : reason == MidiSynth::SongEndReason::Superseded
                                     ? kNotifySuperseded
                                     : kNotifyFailure;
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, serial, code] {
                        if (self) self->onMidiEnded(serial, code);
                    },
                    Qt::QueuedConnection);
            });
    } else {
        m_sampled->setPosition(0);
        m_sampled->play();
        m_stallTicks = 0;
        m_stallPosition = -1;
        m_stallTimer.start();
    }
    if (m_interval > 0) m_updateTimer.start(m_interval);
}

void SystemMediaDevice::onMidiEnded(std::uint64_t serial, int notifyCode) {
    if (serial != m_playSerial || m_mode != Mode::Playing || m_kind != Kind::Midi) return;
    m_heldPosition = notifyCode == kNotifySuccessful ? m_tempo->sixteenthOfTick(m_tempo->lastTick())
                                                     : position();
    m_mode = Mode::Stopped;
    m_updateTimer.stop();
    endPlay(notifyCode);
}

void SystemMediaDevice::stop() {
    if (m_mode != Mode::Playing) return;
    m_heldPosition = position();
    if (m_kind == Kind::Midi)
        m_synth.stopSong();
    else if (m_sampled)
        m_sampled->pause();
    m_mode = Mode::Stopped;
    m_updateTimer.stop();
    endPlay(kNotifyAborted);
}

void SystemMediaDevice::close() {
    if (m_mode == Mode::Exited) return;
    stop();
    if (m_sampled && m_kind == Kind::Sampled) {
        m_sampled->stop();
        m_sampled->setSource(QUrl());
    }
    m_midiFile.clear();
    m_tempo.reset();
    m_kind = Kind::None;
    m_openFailed = false;
    m_heldPosition = 0;
    m_mode = Mode::NotOpen;
}

void SystemMediaDevice::exit() {
    if (m_mode == Mode::Exited) return;
    close();
    m_updateTimer.stop();
    m_problemTimer.stop();
    m_mode = Mode::Exited;
}

void SystemMediaDevice::setUpdateInterval(int milliseconds) {
    m_interval = std::clamp(milliseconds, 0, 65535);
    if (m_interval == 0)
        m_updateTimer.stop();
    else if (m_mode == Mode::Playing)
        m_updateTimer.start(m_interval);
}

qint32 SystemMediaDevice::livePosition() const {
    if (m_kind == Kind::Midi && m_tempo) return m_tempo->sixteenthOfTick(m_synth.songTick());
    if (m_kind == Kind::Sampled && m_sampled) {
        const qint64 ms = m_sampled->position();
        return static_cast<qint32>(std::clamp<qint64>(ms, 0, std::numeric_limits<qint32>::max()));
    }
    return 0;
}

qint32 SystemMediaDevice::position() const {
    if (m_mode != Mode::Playing) return m_heldPosition;
    // Never behind what was already reported (the sampled back end may jitter back a little).
    m_heldPosition = std::max(m_heldPosition, livePosition());
    return m_heldPosition;
}

}  // namespace melodrix::media
