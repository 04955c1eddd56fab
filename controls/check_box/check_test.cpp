// The image check box through its real library created by identifier: no Click from the
// program, the mouse forms, the greyed caption, the width that follows the caption, and the
// "Label" rule of its saved caption.
#include "platform/components/control_host.h"
#include "tests/support/registry_scope.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace melodrix::components {
namespace {

// Both sizes are restated rather than taken from the control, so changing either one there fails
// the width and height test.
constexpr int kFace = 19;
constexpr int kLabelLeft = 22;

// Each test starts with a shown, enabled push box whose value is false, two reference pictures of
// its faces and an empty record of Clicks.
class CheckBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window.resize(400, 200);
        m_check = m_host.createCheckBox(&m_window);
        ASSERT_TRUE(m_check);
        m_check.setCaption(QStringLiteral("по тексту"));
        m_check.widget()->move(100, 100);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        // The faces as they look without the keyboard focus and its mark.
        widget()->clearFocus();
        // The references come from the control's own painting, so the tests tell the faces apart
        // without stored pictures.
        m_ball = faceImage();
        m_check.setValue(true);
        m_ring = faceImage();
        m_check.setValue(false);
        // With equal pictures showsRing would answer true for either face and prove nothing.
        ASSERT_NE(m_ball, m_ring);
        // Records the value as the handler sees it, which shows that the new value is already in
        // place when Click arrives.
        m_check.onClick([this] { m_valuesSeenInClick.push_back(m_check.value()); });
    }

    QImage faceImage() const { return m_check.widget()->grab(QRect(0, 0, kFace, kFace)).toImage(); }
    bool showsRing() const {
        const QImage now = faceImage();
        // Reports a picture that matches neither face, for instance one with a focus mark, which
        // would otherwise pass as the ball.
        EXPECT_TRUE(now == m_ring || now == m_ball);
        return now == m_ring;
    }
    // The brightest pixel of the caption: white when enabled, grey when not.
    int captionBrightness() const {
        const QImage image = m_check.widget()->grab().toImage();
        int brightest = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Starts right of the face, whose white highlight would otherwise count as caption.
            for (int x = kLabelLeft; x < image.width(); ++x) {
                brightest = std::max(brightest, qGray(image.pixel(x, y)));
            }
        }
        return brightest;
    }
    QWidget* widget() const { return m_check.widget(); }
    // Pixel 9 is the middle of 0 to 18.
    QPoint centre() const { return QPoint(9, 9); }

    // Members are destroyed in reverse order: the handle goes before the window and the host, and
    // the registry scope goes last.
    RegistryScope m_scope;
    ControlHost m_host;
    QWidget m_window;
    CheckBoxHandle m_check;
    QImage m_ball;
    QImage m_ring;
    std::vector<bool> m_valuesSeenInClick;
};

TEST_F(CheckBoxTest, SettingValueShowsTheFaceAndRaisesNoClick) {
    // Each value is set twice in a row, so setting the value already held is covered along with
    // the change.
    for (const bool value : {true, true, false, false}) {
        m_check.setValue(value);
        EXPECT_EQ(m_check.value(), value);
        EXPECT_EQ(showsRing(), value);
    }
    EXPECT_TRUE(m_valuesSeenInClick.empty());
}

// With Radio on, a click keeps the flipped value; with it off, the value always ends false, even
// if the program had set it to true. Either mouse button works, and letting go outside the box
// still completes the click.
TEST_F(CheckBoxTest, MouseClickFlipsAToggleAndReleasesAPushBox) {
    const struct {
        const char* name;
        bool radio;
        bool before;
        Qt::MouseButton mouse;
        QPoint releaseAt;
        bool after;
    } cases[] = {
        {"toggle on", true, false, Qt::LeftButton, {9, 9}, true},
        {"toggle off, right", true, true, Qt::RightButton, {9, 9}, false},
        {"toggle on, released outside", true, false, Qt::LeftButton, {-50, -50}, true},
        {"push", false, false, Qt::LeftButton, {9, 9}, false},
        {"push set by code", false, true, Qt::RightButton, {9, 9}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_check.setRadio(c.radio);
        m_check.setValue(c.before);
        // Drops the Click left by the previous case, so the comparison below sees this case alone.
        m_valuesSeenInClick.clear();
        QTest::mousePress(widget(), c.mouse, {}, centre());
        // The ring shows while the button is held, whatever the value was, and Click waits for the
        // release.
        EXPECT_TRUE(showsRing());
        EXPECT_TRUE(m_valuesSeenInClick.empty());
        QTest::mouseMove(widget(), c.releaseAt);
        QTest::mouseRelease(widget(), c.mouse, {}, c.releaseAt);
        EXPECT_EQ(m_check.value(), c.after);
        EXPECT_EQ(showsRing(), c.after);
        // Compares the whole list, so it demands exactly one Click carrying the final value. For
        // "push set by code" that is a single false, although the box held true before the press.
        EXPECT_EQ(m_valuesSeenInClick, std::vector<bool>{c.after});
    }
}

TEST_F(CheckBoxTest, DisabledBoxGreysItsCaptionIgnoresTheMouseAndTakesValues) {
    m_check.setRadio(true);
    EXPECT_EQ(captionBrightness(), 255);
    m_check.setEnabled(false);
    // The grey caption is 128 in each channel and so has brightness 128; the limit of 160
    // separates it clearly from white at 255.
    EXPECT_LT(captionBrightness(), 160);
    QTest::mouseClick(widget(), Qt::LeftButton, {}, centre());
    EXPECT_FALSE(m_check.value());
    EXPECT_FALSE(showsRing());
    // Disabling shuts out the mouse, not the program. The click that follows now meets a true
    // value, so both directions are tried.
    m_check.setValue(true);
    EXPECT_TRUE(showsRing());
    QTest::mouseClick(widget(), Qt::LeftButton, {}, centre());
    EXPECT_TRUE(m_check.value());
    EXPECT_TRUE(m_valuesSeenInClick.empty());
    m_check.setEnabled(true);
    EXPECT_EQ(captionBrightness(), 255);
}

TEST_F(CheckBoxTest, WidthFollowsTheCaptionAndTheFaceKeepsItsSize) {
    // Measures with the widget's own font, so the expected width holds whatever font the machine
    // supplies.
    const QFontMetrics metrics(widget()->font());
    const int shortWidth = widget()->width();
    EXPECT_EQ(shortWidth, kLabelLeft + metrics.horizontalAdvance(QStringLiteral("по тексту")));
    EXPECT_EQ(widget()->height(), kFace);

    m_check.setCaption(QStringLiteral("Побуквенная заливка текста"));
    EXPECT_GT(widget()->width(), shortWidth);
    EXPECT_EQ(widget()->width(),
              kLabelLeft + metrics.horizontalAdvance(QStringLiteral("Побуквенная заливка текста")));
    EXPECT_EQ(widget()->height(), kFace);
    EXPECT_EQ(faceImage(), m_ball);

    widget()->resize(500, 80);  // the host cannot size it otherwise
    EXPECT_EQ(widget()->height(), kFace);
    // The width must shrink again as well as grow.
    m_check.setCaption(QStringLiteral("1x1"));
    EXPECT_LT(widget()->width(), shortWidth);
}

TEST_F(CheckBoxTest, SavedValuesFollowTheLabelRule) {
    // A caption "Label" is not stored, and a missing caption reads back as "Label".
    m_check.setCaption(QStringLiteral("Label"));
    m_check.setRadio(true);
    PropertyBag saved = m_check.writeProperties();
    // The names are expected in alphabetical order, although Radio is written before Enabled.
    // Value is absent because it is false.
    EXPECT_EQ(saved.names(), (QStringList{"Enabled", "Radio"}));

    // A new box has an empty caption, so the "Label" read below can only come from the default for
    // a missing entry.
    CheckBoxHandle loaded = m_host.createCheckBox(&m_window);
    loaded.readProperties(saved);
    EXPECT_EQ(loaded.caption(), QStringLiteral("Label"));
    EXPECT_TRUE(loaded.radio());
    EXPECT_TRUE(loaded.enabled());
    EXPECT_FALSE(loaded.value());

    m_check.setCaption(QStringLiteral("Infinite Play"));
    m_check.setValue(true);
    m_check.setEnabled(false);
    saved = m_check.writeProperties();
    EXPECT_EQ(saved.names(), (QStringList{"Caption", "Radio", "Value"}));
    // Loads into the box that was enabled above: a missing entry overwrites the earlier state
    // instead of leaving it alone.
    loaded.readProperties(saved);
    EXPECT_EQ(loaded.caption(), QStringLiteral("Infinite Play"));
    EXPECT_TRUE(loaded.value());
    EXPECT_FALSE(loaded.enabled()) << "a missing Enabled reads false";
    // The recorder hangs on the first box only, so this covers its setters and its saving, not the
    // loading into the second.
    EXPECT_TRUE(m_valuesSeenInClick.empty());

    CheckBoxHandle placed = m_host.createCheckBox(&m_window);
    EXPECT_EQ(placed.caption(), QString());
    // Creation alone leaves the caption empty; initNew supplies the starting text.
    placed.initNew();
    EXPECT_EQ(placed.caption(), QStringLiteral("Check"));
    EXPECT_TRUE(placed.enabled());
}

}  // namespace
}  // namespace melodrix::components
