// The media device that plays for real: MIDI files through the program's one MidiSynth, audio
// files (WAV, MP3, OGG, Opus, FLAC, M4A) decoded by DecodedAudio; both are sources of the one
// sound output the synthesizer created (sound_output.h). Status updates come from a UI-thread
// timer; the sound renders on the output's own thread. Contract: media_device.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <QTimer>

#include "platform/media/media_device.h"
#include "platform/media/song_loudness.h"
#include "platform/media/tempo_map.h"

namespace melodrix::media {

class DecodedAudio;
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
    bool keySupported() const override { return m_kind != Kind::None && !m_openFailed; }
    bool tempoSupported() const override { return keySupported(); }

    // The open MIDI file's timing (for tools and benchmarks); nothing for other files.
    const std::optional<TempoMap>& tempoMap() const { return m_tempo; }
    // The open audio file (for tools and benchmarks); nullptr for other files.
    const DecodedAudio* decodedAudio() const { return m_audio.get(); }
    // Why the open file cannot play (English, for the log); empty when it can.
    QString openFailure() const { return m_openFailure; }

    // Every song brought to the same loudness (song_loudness.h): from now on each file opened is
    // measured on a thread of its own (or recalled from `memory`, which may be null, and kept
    // there), and its gain is applied as soon as it is known, gliding in if the song already
    // plays. Off at first: songs play at the synthesizer's and the files' own level.
    void enableLoudnessLeveling(std::shared_ptr<LoudnessMemory> memory);
    // The open file's loudness once settled (see loudnessSettled); nothing before, or when it
    // could not be measured.
    const std::optional<SongLoudness>& loudness() const { return m_loudness; }
    bool loudnessIsSettled() const { return m_loudnessSettled; }

    // Which source plays a file: by its name's ending, else by its first bytes.
    enum class Kind { None, Midi, Audio };
    static Kind kindOfFile(const QString& path);

signals:
    // The open file's loudness is known, or known not to be measurable (with leveling on).
    void loudnessSettled();

protected:
    void keyOrTempoChanged() override;
    void volumeChanged() override;

private:
    void openMidi();
    void openAudio();
    void onMidiEnded(std::uint64_t serial, int notifyCode);
    void onAudioEnded(std::uint64_t serial, int notifyCode);
    void stopSound();
    void checkSynthProblem();
    qint32 livePosition() const;
    void startMeasuring();
    void stopMeasuring();
    void onLoudnessMeasured(std::uint64_t serial, std::optional<SongLoudness> loudness);
    void applySongGain(bool atOnce);

    MidiSynth& m_synth;
    QString m_fileName;
    Mode m_mode = Mode::NotOpen;
    Kind m_kind = Kind::None;
    bool m_openFailed = false;
    std::vector<std::uint8_t> m_midiFile;
    std::optional<TempoMap> m_tempo;
    std::unique_ptr<DecodedAudio> m_audio;
    QString m_openFailure;
    QTimer m_updateTimer;
    QTimer m_problemTimer;
    int m_interval = 0;
    std::uint64_t m_playSerial = 0;
    // While not playing: the position to report; while playing: the highest one reported.
    mutable qint32 m_heldPosition = 0;
    QString m_problem;

    // Loudness leveling: measurements run on threads of their own; one that was stopped (by the
    // next Open) finishes within a block and is joined later, never waited for by the UI.
    struct Measuring {
        std::atomic<bool> finished{false};
        std::jthread thread;
    };
    bool m_leveling = false;
    std::shared_ptr<LoudnessMemory> m_loudnessMemory;
    std::vector<std::unique_ptr<Measuring>> m_measuring;
    std::uint64_t m_openSerial = 0;
    std::optional<SongLoudness> m_loudness;
    bool m_loudnessSettled = false;
};

}  // namespace melodrix::media
