#include "player/backgrounds/background_picture.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include "player/backgrounds/slide_show_rules.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/test_folder.h"
#include "tests/support/write_fault.h"

namespace melodrix::backgrounds {
namespace {

struct PictureFolder {
    TestFolder home;
    QString folder;
    QString prepared;
    explicit PictureFolder(const QStringList& colours) {
        testApplication();
        folder = QString::fromStdString(home.path().string()) + QStringLiteral("/");
        prepared = folder + QStringLiteral("PIC.BMP");
        for (int i = 0; i < colours.size(); ++i) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(QColor(colours.at(i)));
            picture.save(folder + QStringLiteral("P%1.jpg").arg(i), "JPG", 100);
        }
    }
};

TEST(BackgroundPicture, StretchesTheDrawnPictureToTheClientSizeAndWritesABitmap) {
    PictureFolder f({QStringLiteral("#204080"), QStringLiteral("#c03020")});
    platform::ProgramRandom random;
    platform::ProgramRandom same;
    BackgroundPicture picture(f.prepared, random);
    window::PictureState state = window::PictureState::Wanted;

    ASSERT_TRUE(picture.prepare({QStringLiteral("P0.jpg"), QStringLiteral("P1.jpg")}, f.folder,
                                QSize(320, 200), state));
    EXPECT_EQ(state, window::PictureState::Prepared);
    EXPECT_EQ(picture.buffer().size(), QSize(320, 200));
    // The picture drawn is the one the sequence names; it covers the whole buffer.
    const int k = pickPictureIndex(same.next(), 2);
    const QColor expected(k == 0 ? QStringLiteral("#204080") : QStringLiteral("#c03020"));
    for (const QPoint at : {QPoint(0, 0), QPoint(319, 199), QPoint(160, 100)}) {
        const QColor c = picture.buffer().pixelColor(at);
        EXPECT_NEAR(c.red(), expected.red(), 6);
        EXPECT_NEAR(c.blue(), expected.blue(), 6);
    }
    // Nothing is written before the save, which replaces an old file.
    EXPECT_FALSE(QFile::exists(f.prepared));
    QFile old(f.prepared);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(picture.save());
    QFile written(f.prepared);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.read(2), QByteArray("BM"));
    EXPECT_EQ(QImage(f.prepared).size(), QSize(320, 200));
}

TEST(BackgroundPicture, AFailedStepLeavesBufferStateAndFileAlone) {
    PictureFolder f({QStringLiteral("#40a040")});
    platform::ProgramRandom random;
    BackgroundPicture picture(f.prepared, random);
    window::PictureState state = window::PictureState::Wanted;
    ASSERT_TRUE(picture.prepare({QStringLiteral("P0.jpg")}, f.folder, QSize(80, 60), state));
    ASSERT_TRUE(picture.save());
    state = window::PictureState::Saved;

    // A list entry that is no picture, and an empty list.
    QFile broken(f.folder + QStringLiteral("broken.bmp"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a bitmap");
    broken.close();
    EXPECT_FALSE(picture.prepare({QStringLiteral("broken.bmp")}, f.folder, QSize(90, 90), state));
    EXPECT_FALSE(picture.prepare({}, f.folder, QSize(90, 90), state));
    EXPECT_EQ(state, window::PictureState::Saved);
    EXPECT_EQ(picture.buffer().size(), QSize(80, 60));
    EXPECT_EQ(QImage(f.prepared).size(), QSize(80, 60));

    // A save that cannot write says so and leaves no prepared file behind.
    BackgroundPicture nowhere(f.folder + QStringLiteral("missing/PIC.BMP"), random);
    ASSERT_TRUE(nowhere.prepare({QStringLiteral("P0.jpg")}, f.folder, QSize(80, 60), state));
    EXPECT_FALSE(nowhere.save());
    EXPECT_FALSE(QFile::exists(nowhere.preparedPath()));
}

// PIC.BMP is read at page turns and at the next start: a save killed at any moment or cut by a
// full disk leaves the previous picture or the new one whole, never half a bitmap.
TEST(BackgroundPicture, ASaveKilledOrCutLeavesAWholePicture) {
    PictureFolder f({QStringLiteral("#40a040")});
    platform::ProgramRandom random;
    BackgroundPicture picture(f.prepared, random);
    window::PictureState state = window::PictureState::Wanted;
    ASSERT_TRUE(picture.prepare({QStringLiteral("P0.jpg")}, f.folder, QSize(320, 200), state));
    const auto whole = [&] { return QImage(f.prepared).size() == QSize(320, 200); };

    faults::killWhileWriting(
        25, std::chrono::milliseconds(30), [&](long) { (void)picture.save(); },
        [&](int round) { EXPECT_TRUE(whole()) << "round " << round; });

    const auto limited = faults::writeWithFileSizeLimit(4096, [&] {
        if (!picture.save()) throw FileError(f.prepared.toStdString(), "not saved");
    });
    EXPECT_TRUE(limited.threwFileError);
    EXPECT_TRUE(whole()) << "the full disk kept the previous picture";
}

}  // namespace
}  // namespace melodrix::backgrounds
