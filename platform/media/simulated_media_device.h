// A media device for widget tests: no sound and no threads; time moves only when the test calls
// advance(). A MIDI file's position follows its own tempo map, so a test can step through a song
// deterministically. Contract: media_device.h (Done is posted, as from the real device;
// advance() delivers it before returning). A MIDI song follows the singer's tempo as the real
// device does; WAV and MP3 files support neither key nor tempo here (the real device supports
// both).
#pragma once

#include <optional>

#include <QStringList>

#include "platform/media/media_device.h"
#include "platform/media/tempo_map.h"

namespace melodrix::media {

class SimulatedMediaDevice : public MediaDevice {
    Q_OBJECT
public:
    explicit SimulatedMediaDevice(QObject* parent = nullptr);

    // How long a WAV or MP3 file plays (the simulation does not decode them). Default 3000 ms.
    void setSampledLengthMs(int milliseconds) { m_sampledLengthMs = milliseconds; }

    // Moves the test clock on by `milliseconds`. While playing, a status update is raised at every
    // multiple of the interval since Play (a handler may change the interval or stop the device);
    // at the song's last event the play ends with Done(1). Posted Done events of this device are
    // delivered before it returns.
    void advance(int milliseconds);
    // Milliseconds of the current play so far.
    qint64 playedMs() const { return m_playedMs; }
    // Every command and interval setting in order: "Open", "Play", "Stop", "Close", "Exit",
    // "Interval 10".
    const QStringList& commandLog() const { return m_log; }

    void setFileName(const QString& path) override { m_fileName = path; }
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
    bool keySupported() const override { return m_tempo.has_value(); }
    bool tempoSupported() const override { return m_tempo.has_value(); }

private:
    qint64 lengthMs() const;
    // `songMs`: milliseconds in the song's own time (wall time × tempo).
    qint32 positionAt(double songMs) const;
    void deliverPosted();

    QString m_fileName;
    Mode m_mode = Mode::NotOpen;
    bool m_openFailed = false;
    QString m_openProblem;            // why the open file cannot be played (m_openFailed)
    std::optional<TempoMap> m_tempo;  // empty for sampled files
    int m_sampledLengthMs = 3000;
    int m_interval = 0;
    qint64 m_playedMs = 0;
    double m_songMs = 0;
    qint64 m_nextUpdateMs = 0;
    qint32 m_heldPosition = 0;
    QStringList m_log;
};

}  // namespace melodrix::media
