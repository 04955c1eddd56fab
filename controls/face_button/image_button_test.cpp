// The two image buttons, cmdButt and cmdButtCheck, through their real libraries created by
// identifier: Click from the program and from the mouse, faces, size and saved values.
#include "platform/components/control_host.h"
#include "tests/support/registry_scope.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

namespace melodrix::components {
namespace {

// Drives a real control through a ButtonHandle, once for each ButtonKind, and judges it by its
// values, its Click calls and its looks. The fixture grabs both faces first and only then installs
// a handler that logs the value seen in Click. Tests compare later grabs with those two images and
// the log with the expected calls. Since setValue raises Click as well, a test that counts calls
// empties the log after bringing the button to its starting state.
struct ButtonKind {
    const char* progId;
    QSize faceSize;
};

class ImageButtonTest : public ::testing::TestWithParam<ButtonKind> {
protected:
    void SetUp() override {
        m_window.resize(300, 200);
        m_button = ButtonHandle(m_host.create(GetParam().progId, &m_window).widget());
        ASSERT_TRUE(m_button);
        m_button.widget()->move(100, 100);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        // The faces as they look without the keyboard focus and its mark.
        widget()->clearFocus();
        // Both reference faces are grabbed before onClick is installed below, because the two
        // setValue calls raise Click and would otherwise leave entries in the log.
        m_releasedFace = face();
        m_button.setValue(true);
        m_pressedFace = face();
        m_button.setValue(false);
        // With equal images showsPressedFace could not tell the two states apart, so no test body
        // runs in that case.
        ASSERT_NE(m_releasedFace, m_pressedFace);
        m_button.onClick([this] { m_valuesSeenInClick.push_back(m_button.value()); });
    }

    QImage face() const { return m_button.widget()->grab().toImage(); }
    // A look that matches neither reference face, such as one with a focus mark, records a failure
    // here but does not stop the test; the result is then false.
    bool showsPressedFace() const {
        const QImage now = face();
        EXPECT_TRUE(now == m_pressedFace || now == m_releasedFace);
        return now == m_pressedFace;
    }
    QWidget* widget() const { return m_button.widget(); }
    QPoint centre() const { return widget()->rect().center(); }

    // Members are destroyed from the last to the first, so the handle and the window go before the
    // host, and the registry scope goes last.
    RegistryScope m_scope;
    ControlHost m_host;
    QWidget m_window;
    ButtonHandle m_button;
    QImage m_releasedFace;
    QImage m_pressedFace;
    std::vector<bool> m_valuesSeenInClick;
};

TEST_P(ImageButtonTest, StartsWithTheCreationValuesAndKeepsTheFaceSize) {
    EXPECT_FALSE(m_button.value());
    EXPECT_FALSE(m_button.radio());
    EXPECT_TRUE(m_button.enabled());
    EXPECT_EQ(m_button.caption(), QString());
    EXPECT_EQ(m_button.foreColorUp(), 16711680u);  // blue
    EXPECT_EQ(m_button.foreColorDown(), 255u);     // red
    EXPECT_EQ(m_button.foreColorUpF(), 0u);
    EXPECT_EQ(widget()->size(), GetParam().faceSize);
    // One request is larger than the face and one smaller, so neither growing nor shrinking may
    // get through. The position passed to setGeometry is not checked.
    widget()->resize(200, 60);
    widget()->setGeometry(0, 0, 10, 10);
    EXPECT_EQ(widget()->size(), GetParam().faceSize);
    m_button.setCaption(QStringLiteral("A much longer caption than fits"));
    EXPECT_EQ(widget()->size(), GetParam().faceSize);
}

// The four rows cover every pair of old and new value. For true to true the log must still hold
// one entry, which shows that Click follows the call and not a change of value.
TEST_P(ImageButtonTest, SettingValueRaisesClickInsideTheSetterEvenWhenUnchanged) {
    const struct {
        bool before;
        bool set;
    } cases[] = {{false, false}, {false, true}, {true, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.set);
        // This preparing call raises Click too, hence the clear before the call under test.
        m_button.setValue(c.before);
        m_valuesSeenInClick.clear();
        m_button.setValue(c.set);
        // The handler ran before setValue returned, and saw the new value.
        EXPECT_EQ(m_valuesSeenInClick, std::vector<bool>{c.set});
        EXPECT_EQ(showsPressedFace(), c.set);
    }
}

// The inner button's handler must finish before the outer one goes on: a queued Click would give
// "begin", "end", "other" instead.
TEST_P(ImageButtonTest, HandlersSettingOtherButtonsRunNested) {
    ButtonHandle other(m_host.create(GetParam().progId, &m_window).widget());
    std::vector<std::string> order;
    other.onClick([&] { order.push_back("other"); });
    m_button.onClick([&] {
        order.push_back("begin");
        // A new button already has the value false, so this nested call also relies on Click being
        // raised for an unchanged value.
        other.setValue(false);
        order.push_back("end");
    });
    m_button.setValue(true);
    EXPECT_EQ(order, (std::vector<std::string>{"begin", "other", "end"}));
}

TEST_P(ImageButtonTest, MouseClickOnEachButtonAndForm) {
    // In push form the value after a click is false whatever it was before; in toggle form it is
    // the opposite of before. The mouse button makes no difference.
    const struct {
        const char* name;
        bool radio;
        bool before;
        Qt::MouseButton mouse;
        bool after;
    } cases[] = {
        {"push, left", false, false, Qt::LeftButton, false},
        {"push, right", false, false, Qt::RightButton, false},
        {"push that was pressed by code", false, true, Qt::LeftButton, false},
        {"toggle on, left", true, false, Qt::LeftButton, true},
        {"toggle on, right", true, false, Qt::RightButton, true},
        {"toggle off", true, true, Qt::LeftButton, false},
        {"toggle off, middle", true, true, Qt::MiddleButton, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The button is shared by all rows, so each row sets both form and value anew, and the
        // clear comes last to drop the Click of setValue.
        m_button.setRadio(c.radio);
        m_button.setValue(c.before);
        m_valuesSeenInClick.clear();

        QTest::mousePress(widget(), c.mouse, {}, centre());
        // In rows that start with true the pressed face is already showing, and the press must
        // leave it so.
        EXPECT_TRUE(showsPressedFace()) << "the press shows the pressed face";
        EXPECT_EQ(m_button.value(), c.before) << "the press does not change the value";
        EXPECT_TRUE(m_valuesSeenInClick.empty());

        QTest::mouseRelease(widget(), c.mouse, {}, centre());
        EXPECT_EQ(m_button.value(), c.after);
        // Exactly one Click is expected, and its handler already sees the final value: "toggle on,
        // left" logs true, while "push that was pressed by code" logs false.
        EXPECT_EQ(m_valuesSeenInClick, std::vector<bool>{c.after});
        EXPECT_EQ(showsPressedFace(), c.after);
    }
}

TEST_P(ImageButtonTest, ReleaseOutsideTheButtonStillClicks) {
    for (const bool radio : {false, true}) {
        SCOPED_TRACE(radio ? "toggle" : "push");
        m_button.setRadio(radio);
        m_button.setValue(false);
        m_valuesSeenInClick.clear();
        QTest::mousePress(widget(), Qt::LeftButton, {}, centre());
        // The point is relative to the button, which stands at (100, 100), so (-60, -70) is (40,
        // 30) in the window: off the button but still inside the 300 x 200 window.
        QTest::mouseMove(widget(), QPoint(-60, -70));
        QTest::mouseRelease(widget(), Qt::LeftButton, {}, QPoint(-60, -70));
        // Both forms start from false, so a push logs false and a toggle logs true, which is the
        // same as the flag itself.
        EXPECT_EQ(m_valuesSeenInClick, std::vector<bool>{radio});
    }
}

TEST_P(ImageButtonTest, DisabledButtonIgnoresTheMouseButTakesProgramValues) {
    // Toggle form is used because a click that got through would flip the value; a push button at
    // false would end at false either way.
    m_button.setRadio(true);
    m_button.setEnabled(false);
    for (const bool value : {false, true}) {
        SCOPED_TRACE(value);
        m_valuesSeenInClick.clear();
        m_button.setValue(value);
        EXPECT_EQ(m_valuesSeenInClick, std::vector<bool>{value});
        QTest::mousePress(widget(), Qt::LeftButton, {}, centre());
        // For true the pressed face comes from the program's value; for false the press must not
        // bring it up.
        EXPECT_EQ(showsPressedFace(), value);
        QTest::mouseRelease(widget(), Qt::LeftButton, {}, centre());
        EXPECT_EQ(m_button.value(), value);
        EXPECT_EQ(showsPressedFace(), value);
        // The single entry is the one from setValue above, as the log is not cleared in between.
        EXPECT_EQ(m_valuesSeenInClick.size(), 1u) << "the mouse raised Click";
    }
}

TEST_P(ImageButtonTest, SavedValuesReadBackTheSame) {
    m_button.setCaption(QStringLiteral("Play"));
    m_button.setRadio(true);
    m_button.setValue(true);
    // This colour starts at zero, and zero values are not written, so it needs another value for
    // its name to appear among the seven.
    m_button.setForeColorUpF(0x00123456);
    PropertyBag saved = m_button.writeProperties();
    EXPECT_EQ(saved.names(), (QStringList{"Caption", "Enabled", "ForeColorDOWN", "ForeColorUP",
                                          "ForeColorUPF", "Radio", "Value"}));

    ButtonHandle loaded(m_host.create(GetParam().progId, &m_window).widget());
    int clicks = 0;
    // The handler is attached before loading so that a Click raised by readProperties would be
    // counted.
    loaded.onClick([&] { ++clicks; });
    loaded.readProperties(saved);
    EXPECT_EQ(clicks, 0) << "loading is no program set of Value";
    EXPECT_TRUE(loaded.value());
    EXPECT_TRUE(loaded.radio());
    EXPECT_TRUE(loaded.enabled());
    EXPECT_EQ(loaded.caption(), QStringLiteral("Play"));
    EXPECT_EQ(loaded.foreColorUp(), 16711680u);
    EXPECT_EQ(loaded.foreColorDown(), 255u);
    EXPECT_EQ(loaded.foreColorUpF(), 0x00123456u);
    EXPECT_EQ(loaded.writeProperties(), saved);

    // False, zero and empty values are left out, and read back as such.
    m_button.setValue(false);
    m_button.setRadio(false);
    m_button.setEnabled(false);
    m_button.setCaption(QString());
    m_button.setForeColorUp(0);
    m_button.setForeColorDown(0);
    m_button.setForeColorUpF(0);
    EXPECT_TRUE(m_button.writeProperties().names().isEmpty());
    // The handle still holds the values loaded above, so an empty bag must overwrite them: a
    // missing name means false, zero or empty, not the creation value. Enabled thus turns false
    // here, and initNew below brings it back to true.
    loaded.readProperties(PropertyBag());
    EXPECT_FALSE(loaded.value());
    EXPECT_FALSE(loaded.enabled());
    EXPECT_EQ(loaded.foreColorUp(), 0u);
    EXPECT_EQ(loaded.caption(), QString());

    loaded.initNew();
    EXPECT_TRUE(loaded.enabled());
}

INSTANTIATE_TEST_SUITE_P(Libraries, ImageButtonTest,
                         ::testing::Values(ButtonKind{kPushButtonId, {79, 24}},
                                           ButtonKind{kTwoPictureButtonId, {70, 24}}),
                         [](const auto& info) {
                             // The face width picks the test name. A third kind would need a
                             // branch of its own, since it would otherwise repeat "cmdButtCheck"
                             // and the test names of a suite must be unique.
                             return std::string(info.param.faceSize.width() == 79 ? "cmdButt"
                                                                                  : "cmdButtCheck");
                         });

}  // namespace
}  // namespace melodrix::components
