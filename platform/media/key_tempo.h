// The singer's key and tempo controls as key presses: which key does what, the change it makes on
// the media device and the short text that tells the singer. The window shows the text; the
// device keeps the values (media_device.h).
#pragma once

#include <optional>

#include <QString>

namespace melodrix::media {

class MediaDevice;

enum class KeyTempoStep {
    KeyUp,      // one semitone higher
    KeyDown,    // one semitone lower
    TempoUp,    // 5 % faster
    TempoDown,  // 5 % slower
    Reset,      // the song's own key and tempo
};

// The step of a key (a Qt::Key value) pressed while a song plays: Up and Down move the key,
// Right and Left the tempo, Backspace goes back to normal; nothing for any other key.
std::optional<KeyTempoStep> keyTempoStepForKey(int qtKey);

// Makes the step on the device and returns the text to show ("Тональность +2", "Темп 110 %",
// after Reset "Тональность 0, темп 100 %"). Empty when the open file supports no such change
// (no song open, or one that cannot play): nothing changed, nothing to show.
QString applyKeyTempoStep(MediaDevice& device, KeyTempoStep step);

QString keyText(int semitones);  // "Тональность +2", "Тональность 0", "Тональность -3"
QString tempoText(int percent);  // "Темп 110 %"
// Both as one text, for a song that starts at a key and tempo of its own: what differs from normal
// ("Тональность +2", "Темп 90 %", "Тональность -1, темп 110 %"), both when neither does.
QString keyTempoText(int semitones, int percent);

// The volume keys: '+' (or '=', the same key without Shift) louder, '-' softer, by this step in
// percent; nothing for any other key.
inline constexpr int kVolumeStepPercent = 10;
std::optional<int> volumeStepForKey(int qtKey);
QString volumeText(int percent);  // "Громкость 80 %"

}  // namespace melodrix::media
