// The media device that plays for real: MIDI files through the program's one MidiSynth, WAV and
// MP3 files through Qt Multimedia. Status updates come from a UI-thread timer; the sound renders
// on the synthesizer's or the multimedia back end's own threads. Contract: media_device.h.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QTimer>
#include <QUrl>

#include "platform/media/media_device.h"
#include "platform/media/tempo_map.h"

class QAudioOutput;
class QMediaPlayer;

namespace melodrix::media {

class MidiSynth;

class SystemMediaDevice : public MediaDevice {
    Q_OBJECT
public:
    // `synth` is shared, owned by the caller and must outlive the device.
    explicit SystemMediaDevice(MidiSynth& synth, QObject* parent = nullptr);
    ~SystemMediaDevice() override;

    void setFileName(const QString& path) override;
    QString fileName() const override { return m_fileName; }
    void open() override;
    void play() override;
    void stop() override;
    void close() override;
    void exit() override;
    void setUpdateInterval(int milliseconds) override;
    int updateInterval() const override { return m_interval; }
    qint32 position() const override;
    Mode mode() const override { return m_mode; }
    QString problemMessage() const override { return m_problem; }
    bool keySupported() const override { return m_kind == Kind::Midi && !m_openFailed; }
    bool tempoSupported() const override { return keySupported(); }

    // The open MIDI file's timing (for tools and benchmarks); nothing for other files.
    const std::optional<TempoMap>& tempoMap() const { return m_tempo; }

protected:
    void keyOrTempoChanged() override;

private:
    enum class Kind { None, Midi, Sampled };

    void openMidi();
    void openSampled();
    void ensureSampledPlayer();
    void onMidiEnded(std::uint64_t serial, int notifyCode);
    void onSampledFailed();
    void checkSynthProblem();
    qint32 livePosition() const;

    MidiSynth& m_synth;
    QString m_fileName;
    Mode m_mode = Mode::NotOpen;
    Kind m_kind = Kind::None;
    bool m_openFailed = false;
    std::vector<std::uint8_t> m_midiFile;
    std::optional<TempoMap> m_tempo;
    QMediaPlayer* m_sampled = nullptr;
    QAudioOutput* m_sampledOutput = nullptr;
    bool m_sampledFailed = false;
    QTimer m_updateTimer;
    QTimer m_problemTimer;
    QTimer m_stallTimer;
    int m_stallTicks = 0;
    qint64 m_stallPosition = -1;
    int m_interval = 0;
    std::uint64_t m_playSerial = 0;
    // While not playing: the position to report; while playing: the highest one reported.
    mutable qint32 m_heldPosition = 0;
    QString m_problem;
};

}  // namespace melodrix::media
