// The Rainbow: the burst arithmetic on its own, then the real control created by identifier,
// watched on the window's surface (it keeps no picture of its own to look at).
#include "controls/rainbow/spoke_burst.h"
#include "platform/components/control_host.h"
#include "tests/support/registry_scope.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace melodrix::controls {
namespace {

TEST(SpokeBurst, RoundsHalvesToEvenAndLimitsColourLevels) {
    const struct {
        double value;
        long rounded;
    } rounding[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},   {2.4999, 2},  {3.5001, 4},
                    {-0.5, 0}, {-1.5, -2}, {-2.6, -3}, {155.5, 156}, {7.0, 7}};
    for (const auto& c : rounding) {
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
    }
    EXPECT_EQ(penLevel(0.0), 0);
    EXPECT_EQ(penLevel(0.5), 128);
    EXPECT_EQ(penLevel(254.5 / 256.0), 254);  // a half goes to the even neighbour
    EXPECT_EQ(penLevel(0.9990), 255);         // 255.74 rounds to 256, limited to 255
}

TEST(SpokeBurst, IsAStarOfNSpokesStartingFromStraightDownTurningRight) {
    // n = 3.4 gives N = 4: 8 points, every odd one the centre, spokes 90 degrees apart.
    const QPolygon star = spokeBurst(100.0, 50.0, 0.0, 10.0, 3.4);
    const QPolygon expected{QPoint(100, 50), QPoint(110, 50), QPoint(100, 50), QPoint(100, 40),
                            QPoint(100, 50), QPoint(90, 50),  QPoint(100, 50), QPoint(100, 60)};
    EXPECT_EQ(star, expected);
    EXPECT_EQ(spokeBurst(0, 0, 0, 5, 0.2).size(), 2);  // N = 1
    EXPECT_EQ(spokeBurst(0, 0, 0, 5, 2.5).size(), 6);  // round(2.5) = 2, N = 3
    // Radius A sits on the odd points when it is not zero.
    const QPolygon ring = spokeBurst(0, 0, 3.0, 6.0, 1.0);
    EXPECT_EQ(ring.size(), 4);
    EXPECT_EQ(ring.at(1), QPoint(0, -6));
}

TEST(SpokeBurst, TickDrawsElevenPairsWithinTheSurfaceRules) {
    const QSize surface(373, 311);
    platform::ProgramRandom random;
    platform::ProgramRandom again;
    int minSpokes = 1000;
    int maxSpokes = 0;
    bool secondRedVaries = false;
    for (int tick = 0; tick < 300; ++tick) {
        const std::vector<Burst> bursts = tickBursts(random, surface);
        ASSERT_EQ(bursts.size(), 22u);
        if (tick < 3) {
            EXPECT_EQ(tickBursts(again, surface).front().points, bursts.front().points)
                << "the sequence is the same in every run";
        }
        for (std::size_t i = 0; i < bursts.size(); ++i) {
            const int spokes = static_cast<int>(bursts[i].points.size()) / 2;
            minSpokes = std::min(minSpokes, spokes);
            maxSpokes = std::max(maxSpokes, spokes);
            if (i % 2 == 0) {
                ASSERT_EQ(bursts[i].pen.red(), 255) << "the first burst of a pair is full red";
            } else if (bursts[i].pen.red() != 255) {
                secondRedVaries = true;
            }
        }
    }
    EXPECT_GE(minSpokes, 1);
    EXPECT_LE(maxSpokes, 157);
    EXPECT_GT(maxSpokes, 140) << "counts use the whole range up to half the height";
    EXPECT_TRUE(secondRedVaries);
}

class RainbowControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window.resize(400, 340);
        m_rainbow = m_host.createRainbow(&m_window);
        ASSERT_TRUE(m_rainbow);
        m_rainbow.widget()->setGeometry(10, 10, 373, 311);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        QTest::qWait(50);
    }

    // What the screen shows of the Rainbow's surface.
    QImage surface() const {
        const QPixmap window = m_window.screen()->grabWindow(m_window.winId());
        return window.toImage().copy(m_rainbow.widget()->geometry());
    }
    static int pixelsOtherThan(const QImage& image, QRgb background) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += (image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF) ? 1 : 0;
            }
        }
        return count;
    }

    components::RegistryScope m_scope;
    components::ControlHost m_host;
    QWidget m_window;
    components::RainbowHandle m_rainbow;
};

TEST_F(RainbowControlTest, DrawsOnlyWhileEnabledAndWhatIsDrawnStays) {
    ASSERT_EQ(surface().size(), QSize(373, 311));
    QTest::qWait(350);
    EXPECT_EQ(pixelsOtherThan(surface(), qRgb(0, 0, 0)), 0) << "a new control is still";

    // A saved "Enabled" is never read back: a loaded control starts disabled too.
    components::PropertyBag saved;
    saved.write("Enabled", true);
    m_rainbow.readProperties(saved);
    QTest::qWait(350);
    EXPECT_EQ(pixelsOtherThan(surface(), qRgb(0, 0, 0)), 0);

    m_rainbow.setEnabled(true);
    QTest::qWait(450);
    const QImage drawn = surface();
    EXPECT_GT(pixelsOtherThan(drawn, qRgb(0, 0, 0)), 1000);

    m_rainbow.setEnabled(false);
    QTest::qWait(50);  // a tick may have been due
    const QImage stopped = surface();
    QTest::qWait(350);
    EXPECT_EQ(surface(), stopped) << "nothing more is drawn, nothing is wiped";
    EXPECT_GT(pixelsOtherThan(stopped, qRgb(0, 0, 0)), 1000);

    // Hidden and shown again, the surface shows its background only.
    m_rainbow.widget()->hide();
    m_rainbow.widget()->show();
    QTest::qWait(50);
    EXPECT_EQ(pixelsOtherThan(surface(), qRgb(0, 0, 0)), 0);
}

TEST_F(RainbowControlTest, BackColourIsGivenToTheSurfaceAndSaved) {
    m_rainbow.setBackColor(0x00402010);  // blue 0x40, green 0x20, red 0x10
    QTest::qWait(50);
    EXPECT_EQ(pixelsOtherThan(surface(), qRgb(0x10, 0x20, 0x40)), 0);
    EXPECT_EQ(m_rainbow.backColor(), 0x00402010u);

    m_rainbow.setEnabled(true);
    const components::PropertyBag saved = m_rainbow.writeProperties();
    m_rainbow.setEnabled(false);
    EXPECT_EQ(saved.read("Enabled", false), QVariant(true));
    EXPECT_EQ(saved.read("BackColor", 0).toUInt(), 0x00402010u);

    components::RainbowHandle loaded = m_host.createRainbow(&m_window);
    loaded.readProperties(components::PropertyBag());
    EXPECT_EQ(loaded.backColor(), 0u) << "a missing BackColor keeps the surface's colour";
    loaded.readProperties(saved);
    EXPECT_EQ(loaded.backColor(), 0x00402010u);

    EXPECT_NE(m_rainbow.hDC(), 0u);
    EXPECT_EQ(m_rainbow.hwnd(), static_cast<quintptr>(m_window.winId()));
}

}  // namespace
}  // namespace melodrix::controls
