/*
 * Checks the key bindings, and drives the steps through a simulated device to see that the text
 * shown and the values kept agree. The first test uses one device throughout, so its parts depend
 * on their order: the table of steps, then a reopened song, then a file that takes no key or
 * tempo.
 */
#include "platform/media/key_tempo.h"

#include <fstream>

#include <gtest/gtest.h>

#include <Qt>

#include "platform/media/simulated_media_device.h"
#include "tests/support/media_test_app.h"
#include "tests/support/midi_song_builder.h"
#include "tests/support/test_folder.h"

namespace melodrix::media {
namespace {

TEST(KeyTempoTest, StepsChangeTheDeviceWithinItsRangesAndSayWhat) {
    mediaTestApp();
    TestFolder folder;
    const auto bytes = MidiSongBuilder(480).tempo(0, 120).note(0, 1900, 60).endAt(1920).bytes();
    const auto song = QString::fromStdString((folder.path() / "song.mid").string());
    std::ofstream(song.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    SimulatedMediaDevice device;
    device.setFileName(song);
    device.open();
    device.play();
    // The rows build on each other: 15 steps down from +12 give -3, and 20 more stop at -12.
    // Likewise 40 tempo steps from 110 would reach 310 and stop at 200. Reordering or removing a
    // row changes what the later ones expect.
    const struct {
        KeyTempoStep step;
        int times;
        const char* text;
        int key;
        int tempo;
    } cases[] = {
        {KeyTempoStep::KeyUp, 2, "Тональность +2", 2, 100},
        {KeyTempoStep::KeyUp, 20, "Тональность +12", 12, 100},
        {KeyTempoStep::KeyDown, 15, "Тональность -3", -3, 100},
        {KeyTempoStep::KeyDown, 20, "Тональность -12", -12, 100},
        {KeyTempoStep::TempoUp, 2, "Темп 110 %", -12, 110},
        {KeyTempoStep::TempoUp, 40, "Темп 200 %", -12, 200},
        {KeyTempoStep::TempoDown, 40, "Темп 50 %", -12, 50},
        {KeyTempoStep::Reset, 1, "Тональность 0, темп 100 %", 0, 100},
    };
    for (const auto& c : cases) {
        QString text;
        // Only the last text is compared, so the repeated steps past a limit must still return the
        // limit's text.
        for (int i = 0; i < c.times; ++i) text = applyKeyTempoStep(device, c.step);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_EQ(device.transpose(), c.key) << c.text;
        EXPECT_EQ(device.tempoPercent(), c.tempo) << c.text;
    }

    // A new song starts in its own key and tempo.
    applyKeyTempoStep(device, KeyTempoStep::KeyUp);
    // Key and tempo are both moved off normal first; otherwise the reset by the next Open would
    // not show.
    applyKeyTempoStep(device, KeyTempoStep::TempoDown);
    device.open();
    EXPECT_EQ(device.transpose(), 0);
    EXPECT_EQ(device.tempoPercent(), 100);

    // A sampled file takes neither: no change, nothing to show.
    device.setFileName(QString::fromStdString((folder.path() / "tone.wav").string()));
    std::ofstream((folder.path() / "tone.wav").string()) << "RIFF....WAVE";
    device.open();
    // Reset is included because it has its own guard, which returns an empty text only when both
    // key and tempo are unsupported.
    for (const auto step : {KeyTempoStep::KeyUp, KeyTempoStep::TempoUp, KeyTempoStep::Reset})
        EXPECT_TRUE(applyKeyTempoStep(device, step).isEmpty());
    EXPECT_EQ(device.transpose(), 0);
    EXPECT_EQ(device.tempoPercent(), 100);
}

TEST(KeyTempoTest, KeysOfTheSteps) {
    EXPECT_EQ(keyTempoStepForKey(Qt::Key_Up), KeyTempoStep::KeyUp);
    EXPECT_EQ(keyTempoStepForKey(Qt::Key_Down), KeyTempoStep::KeyDown);
    EXPECT_EQ(keyTempoStepForKey(Qt::Key_Right), KeyTempoStep::TempoUp);
    EXPECT_EQ(keyTempoStepForKey(Qt::Key_Left), KeyTempoStep::TempoDown);
    EXPECT_EQ(keyTempoStepForKey(Qt::Key_Backspace), KeyTempoStep::Reset);
    EXPECT_EQ(keyTempoStepForKey(Qt::Key_Escape), std::nullopt) << "Esc keeps its meaning";
    EXPECT_EQ(keyTempoStepForKey(Qt::Key_Space), std::nullopt);
}

}  // namespace
}  // namespace melodrix::media
