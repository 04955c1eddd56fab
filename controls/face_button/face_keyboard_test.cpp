// The keyboard on the three face controls (cmdButt, cmdButtCheck, Check), each through its
// real library: Tab reaches them in order and they show the focus, Space and Enter click them
// as the mouse does (one Click), and screen readers get a name.
#include "platform/components/control_host.h"
#include "tests/support/registry_scope.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace melodrix::components {
namespace {

// The focus mark's yellow.
constexpr QRgb kMarkColour = 0xFFF2C94C;

// Counts exact matches only, so a blended shade of the yellow does not count.
int markPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == kMarkColour ? 1 : 0;
        }
    }
    return count;
}

// Places the control under test between two line edits and records its value at each Click. The
// parameter is the identifier the host creates the control by, so each test runs once per library.
class FaceKeyboardTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_window.resize(300, 120);
        // Tab order follows the order of creation: m_before, the control, m_after.
        m_before = new QLineEdit(&m_window);
        m_before->setGeometry(10, 10, 80, 22);
        m_control = FaceHandle(m_host.create(GetParam(), &m_window).widget());
        ASSERT_TRUE(m_control);
        m_control.setCaption(QStringLiteral("Play"));
        m_control.widget()->move(100, 10);
        m_after = new QLineEdit(&m_window);
        m_after->setGeometry(200, 10, 80, 22);
        m_window.show();
        m_window.activateWindow();
        // A widget gets the keyboard focus only in an active window, so the focus checks would
        // fail without this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        m_before->setFocus();
        // Stores the value as it is while Click is being raised, which shows that the new value is
        // in place before the handler runs.
        m_control.onClick([this] { m_valuesSeenInClick.push_back(m_control.value()); });
    }

    QWidget* control() const { return m_control.widget(); }
    QImage look() const { return control()->grab().toImage(); }
    // Sends one half of a key stroke straight to the control, whether or not it has the focus, and
    // can mark it as an automatic repeat.
    void sendKey(QEvent::Type type, int key, bool autoRepeat = false) {
        QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : "",
                        autoRepeat);
        QApplication::sendEvent(control(), &event);
    }

    // Members are destroyed in reverse order, so the window goes first and takes the control with
    // it while the host still exists.
    RegistryScope m_scope;
    ControlHost m_host;
    QWidget m_window;
    QLineEdit* m_before;
    QLineEdit* m_after;
    FaceHandle m_control;
    std::vector<bool> m_valuesSeenInClick;
};

TEST_P(FaceKeyboardTest, TabReachesTheControlInOrderAndTheFocusShows) {
    // A face may hold pixels of this colour by itself, so the mark is measured against the
    // unfocused picture.
    const int unfocusedMark = markPixels(look());
    QTest::keyClick(m_before, Qt::Key_Tab);
    ASSERT_TRUE(control()->hasFocus());
    // Black dots cover part of the yellow line, so the test asks for a clear rise and not for the
    // full length of the frame.
    EXPECT_GT(markPixels(look()), unfocusedMark + 20) << "no focus mark on the face";
    QTest::keyClick(control(), Qt::Key_Tab);
    EXPECT_TRUE(m_after->hasFocus());
    QTest::keyClick(m_after, Qt::Key_Backtab);
    EXPECT_TRUE(control()->hasFocus());
    EXPECT_TRUE(m_valuesSeenInClick.empty()) << "moving the focus is no click";

    // A control the user cannot change is passed over.
    m_control.setEnabled(false);
    // Disabling the focused control has already moved the focus on; it is put back so that Tab
    // starts in front of the control.
    m_before->setFocus();
    QTest::keyClick(m_before, Qt::Key_Tab);
    EXPECT_TRUE(m_after->hasFocus());
}

TEST_P(FaceKeyboardTest, SpaceAndEnterClickAsTheMouseDoes) {
    // A push control stores false on release, so its handler sees false; a toggle sees the
    // opposite of `before`. A control that is not enabled raises nothing and keeps its value.
    const struct {
        const char* name;
        bool radio;
        bool enabled;
        bool before;
        int key;
        std::vector<bool> clicks;  // the values the Click handler saw
    } cases[] = {
        {"push, Space", false, true, false, Qt::Key_Space, {false}},
        {"push, Return", false, true, false, Qt::Key_Return, {false}},
        {"push, keypad Enter", false, true, false, Qt::Key_Enter, {false}},
        {"toggle on, Space", true, true, false, Qt::Key_Space, {true}},
        {"toggle off, Return", true, true, true, Qt::Key_Return, {false}},
        {"not enabled, Space", true, false, false, Qt::Key_Space, {}},
        {"not enabled, Return", true, false, true, Qt::Key_Return, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The preceding case may have left the control disabled, so it is enabled first. The
        // case's own flag comes after setFocus, so the control is disabled while it has the focus;
        // the focus then moves on, but keyClick still sends the key to the control.
        m_control.setEnabled(true);
        m_control.setRadio(c.radio);
        m_control.setValue(c.before);
        control()->setFocus();
        m_control.setEnabled(c.enabled);
        // Setting the value above can raise a Click of its own, which must not count.
        m_valuesSeenInClick.clear();
        QTest::keyClick(control(), static_cast<Qt::Key>(c.key));
        EXPECT_EQ(m_valuesSeenInClick, c.clicks);
        EXPECT_EQ(m_control.value(), c.clicks.empty() ? c.before : c.clicks.back());
    }
}

TEST_P(FaceKeyboardTest, HeldSpaceShowsThePressAndClicksOnceOnRelease) {
    m_control.setRadio(true);
    m_control.setValue(false);
    control()->setFocus();
    // Taken with the focus already on the control, so the mark is in both pictures and only the
    // face can make them differ.
    const QImage released = look();
    m_valuesSeenInClick.clear();
    sendKey(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_NE(look(), released) << "the pressed face is not shown while Space is held";
    // The keyboard's own repeats while the key is held.
    for (int i = 0; i < 3; ++i) {
        // A repeating key arrives as release and press pairs. The control must ignore both halves:
        // a release taken as real would click and flip the toggle on each repeat.
        sendKey(QEvent::KeyRelease, Qt::Key_Space, true);
        sendKey(QEvent::KeyPress, Qt::Key_Space, true);
    }
    EXPECT_TRUE(m_valuesSeenInClick.empty());
    sendKey(QEvent::KeyRelease, Qt::Key_Space);
    // Three repeats and one real release give a single Click, which turns the value from false to
    // true.
    EXPECT_EQ(m_valuesSeenInClick, std::vector<bool>{true});

    // Space held while the focus goes elsewhere is no click.
    sendKey(QEvent::KeyPress, Qt::Key_Space);
    // Losing the focus drops the held state, so the release sent next finds no press to finish.
    // The value stays true from the first click.
    m_after->setFocus();
    sendKey(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(m_valuesSeenInClick, std::vector<bool>{true});
    EXPECT_TRUE(m_control.value());
}

TEST_P(FaceKeyboardTest, ScreenReadersGetTheCaptionOrTheToolTip) {
    // The name comes from the caption, else from the tool tip, and each change of either works it
    // out again. The control replaces a name only if it is the one it set last, which is how the
    // host's own name survives the final caption.
    EXPECT_EQ(control()->accessibleName(), QStringLiteral("Play"));
    m_control.setCaption(QString());
    control()->setToolTip(QStringLiteral("Завершить работу"));
    EXPECT_EQ(control()->accessibleName(), QStringLiteral("Завершить работу"));
    m_control.setCaption(QStringLiteral("End Program"));
    EXPECT_EQ(control()->accessibleName(), QStringLiteral("End Program"));
    // A name the host gives stays.
    control()->setAccessibleName(QStringLiteral("Окно (75%) / Полный экран"));
    m_control.setCaption(QStringLiteral("Other"));
    EXPECT_EQ(control()->accessibleName(), QStringLiteral("Окно (75%) / Полный экран"));
}

TEST_P(FaceKeyboardTest, ScreenReadersSeeAButtonOrCheckBoxTheyCanPress) {
    // Compared as std::string, because comparing the two char pointers would test addresses and
    // not text.
    const bool checkBox = std::string(GetParam()) == kCheckBoxId;
    for (const bool toggle : {false, true}) {
        SCOPED_TRACE(toggle ? "toggle" : "push");
        m_control.setRadio(toggle);
        m_control.setValue(false);
        m_valuesSeenInClick.clear();
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control());
        ASSERT_NE(reader, nullptr);
        // The check box control reads as a check box only in its toggle form; as a push box it is
        // a button like the others.
        EXPECT_EQ(reader->role(), checkBox && toggle ? QAccessible::CheckBox : QAccessible::Button);
        EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Play"));
        ASSERT_NE(reader->actionInterface(), nullptr);
        const QStringList actions = reader->actionInterface()->actionNames();
        ASSERT_EQ(actions.size(), 1);
        // Runs the one action offered, press or toggle, which goes through the same press and
        // release as a mouse click. From false, a toggle ends true and a push control false, so
        // the expected value equals `toggle` in both rounds.
        reader->actionInterface()->doAction(actions.first());
        EXPECT_EQ(m_valuesSeenInClick, std::vector<bool>{toggle});
        EXPECT_EQ(reader->state().checked, toggle);
    }
}

// Five tests for each of three identifiers make 15 runs.
INSTANTIATE_TEST_SUITE_P(Libraries, FaceKeyboardTest,
                         ::testing::Values(kPushButtonId, kTwoPictureButtonId, kCheckBoxId),
                         [](const auto& info) {
                             // Test names may not contain a dot, so only the part after the first
                             // one is used. Without a dot, find returns npos, npos + 1 wraps to 0
                             // and the whole identifier is kept.
                             const std::string id = info.param;
                             return id.substr(id.find('.') + 1);
                         });

}  // namespace
}  // namespace melodrix::components
