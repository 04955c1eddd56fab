// The media device: opens one song file (MIDI or audio: WAV, MP3, OGG, Opus, FLAC, M4A), plays it,
// reports its position at a settable interval and raises Done once for every Play. This header is
// the whole contract that the playback control relies on; SystemMediaDevice plays for real,
// SimulatedMediaDevice follows a test clock.
//
// Thread: create, call and destroy on the UI thread; every signal arrives on the UI thread.
// Units: the interval in milliseconds (0..65535, 0 = no updates); the position of a MIDI file in
// whole sixteenth notes from the song start (ticks × 4 / division, rounded down), of an audio file
// in milliseconds of song time (the file's own time, whatever the tempo).
// Ownership: the caller owns the device; a real device borrows the program's MidiSynth.
// Failure: commands, settings and readings never throw and never block on the sound; a file that
// cannot be opened or played ends its Play with Done(kNotifyFailure) and the reason.
#pragma once

#include <QObject>
#include <QString>

namespace melodrix::media {

class MediaDevice : public QObject {
    Q_OBJECT
public:
    // Done notification codes, as the multimedia control numbers them.
    static constexpr int kNotifySuccessful = 1;  // played to its natural end
    static constexpr int kNotifySuperseded = 2;  // another file was opened while it played
    static constexpr int kNotifyAborted = 4;     // stopped by Stop, Close or Exit
    static constexpr int kNotifyFailure = 8;     // the file could not be opened or played

    enum class Mode {
        NotOpen,  // no file open (start, after Close)
        Stopped,  // a file is open and not playing (after Open, Stop or the end of a play)
        Playing,  // between Play and Done
        Exited,   // after Exit: every command is ignored, no more events
    };

    explicit MediaDevice(QObject* parent = nullptr) : QObject(parent) {}

    // The file the next Open opens. A name ending in .mid, .midi or .kar (any case) is a MIDI
    // file; .wav, .mp3, .ogg, .oga, .opus, .flac, .m4a and .aac are audio; any other name is told
    // apart by its first bytes.
    virtual void setFileName(const QString& path) = 0;
    virtual QString fileName() const = 0;

    // Runs one of the commands "Open", "Play", "Stop", "Close", "Exit" (letter case ignored);
    // any other text is ignored.
    void command(const QString& name);

    // Open: closes what was open, then opens the file name, ready to play from its start.
    virtual void open() = 0;
    // Play: starts the open file from its start. Exactly one Done follows, posted
    // (never raised inside this call): 1 at the natural end, 8 when nothing can be played
    // (also when no file is open), with the reason. Ignored while already playing.
    virtual void play() = 0;
    // Stop: stops playing (keeping the position); the running Play ends with Done(4), posted.
    virtual void stop() = 0;
    // Close: Stop, then closes the file; the position reads 0.
    virtual void close() = 0;
    // Exit: Close, then shuts the device down for good; no signal follows.
    virtual void exit() = 0;

    // Status updates every `milliseconds` while playing; 0 stops them. Kept between songs.
    virtual void setUpdateInterval(int milliseconds) = 0;
    virtual int updateInterval() const = 0;

    // The position as a 32-bit integer (see Units above). Never decreases during one Play.
    virtual qint32 position() const = 0;
    virtual Mode mode() const = 0;

    // The singer's key and tempo for the open song; every Open resets them to 0 semitones and
    // 100 %. Key: -12..12 semitones, drums unchanged; tempo: 50..200 % of the song's own (the
    // position stays in the song's own units). Values outside are clamped. A change the open
    // file does not support (see keySupported(), tempoSupported()) is ignored. While playing,
    // the change is heard at once.
    void setTranspose(int semitones);
    void setTempoPercent(int percent);
    int transpose() const { return m_transpose; }
    int tempoPercent() const { return m_tempoPercent; }
    // The guide melody of a MIDI song muted: the channel (0..15) not played, -1 for none; every
    // Open resets it to -1. Ignored, like the key, for a file that takes no key.
    void setMutedChannel(int channel);
    int mutedChannel() const { return m_mutedChannel; }
    // The listener's volume, 0..100 % of the sound in steps the caller chooses (clamped), for
    // every song: Open keeps it. Heard at once.
    void setVolumePercent(int percent);
    int volumePercent() const { return m_volumePercent; }
    // MIDI and audio files support both (a real device; the simulated one only MIDI).
    virtual bool keySupported() const { return false; }
    virtual bool tempoSupported() const { return false; }

    // The device's standing problem for the user (Russian), e.g. no SoundFont; empty when none.
    virtual QString problemMessage() const { return {}; }

    static QString modeName(Mode mode);

signals:
    // The end of one Play. `failureReason` says why a Play ended with kNotifyFailure, for the log
    // and the user's line (English, e.g. "cannot open: No such file or directory"); it is empty
    // for every other code. It travels with its own Done: a later Play cannot change it.
    void done(int notifyCode, const QString& failureReason);
    void statusUpdate();
    // Raised at most once, when a standing problem becomes known (see problemMessage()).
    void problem(const QString& message);

protected:
    // Bookkeeping shared by the devices: one Done per Play, always posted to the event loop.
    void beginPlay() { m_playOpen = true; }
    bool playOpen() const { return m_playOpen; }
    // Ends the running Play with `code` (and, for a failure, why); does nothing when no Play is
    // running.
    void endPlay(int code, QString failureReason = {});
    // Back to the song's own key and tempo (called by Open).
    void resetKeyAndTempo();
    // Called after the key or the tempo changed, to pass it to the sound.
    virtual void keyOrTempoChanged() {}
    // Called after the volume changed, to pass it to the sound.
    virtual void volumeChanged() {}

private:
    bool m_playOpen = false;
    int m_transpose = 0;
    int m_tempoPercent = 100;
    int m_mutedChannel = -1;
    int m_volumePercent = 100;
};

}  // namespace melodrix::media
