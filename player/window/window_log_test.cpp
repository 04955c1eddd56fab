/*
 * Sets the environment variable to each value in turn, applies the log rules and compares the
 * levels that three of the categories then let through. The variable and the rules belong to the
 * whole process, so both are put back at the end.
 */
#include "player/window/window_log.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

namespace melodrix::window {
namespace {

// Unset, the log lets warnings and errors through (each says that something failed) and keeps
// the program's own chatter back; MELODRIX_LOG opens more.
TEST(WindowLog, WarningsPassByDefaultAndTheVariableOpensMore) {
    struct Case {
        const char* value;  // nullptr: unset
        bool info;
        bool debug;
    };
    // The padded, upper-case " DEBUG " passes only because the value is trimmed and lowered before
    // it is compared.
    const Case cases[] = {
        {nullptr, false, false}, {"", false, false},      {"something else", false, false},
        {"info", true, false},   {" DEBUG ", true, true},
    };
    const QByteArray before = qgetenv("MELODRIX_LOG");
    // qgetenv gives an empty array both for an unset and for an empty variable, so this flag
    // decides how to restore it.
    const bool wasSet = qEnvironmentVariableIsSet("MELODRIX_LOG");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        if (c.value == nullptr) {
            qunsetenv("MELODRIX_LOG");
        } else {
            qputenv("MELODRIX_LOG", c.value);
        }
        applyLogRules();
        for (const QLoggingCategory* category : {&logPlayback(), &logWindow(), &logShell()}) {
            EXPECT_TRUE(category->isCriticalEnabled()) << category->categoryName();
            EXPECT_TRUE(category->isWarningEnabled()) << category->categoryName();
            EXPECT_EQ(category->isInfoEnabled(), c.info) << category->categoryName();
            EXPECT_EQ(category->isDebugEnabled(), c.debug) << category->categoryName();
        }
    }
    if (wasSet) {
        qputenv("MELODRIX_LOG", before);
    } else {
        qunsetenv("MELODRIX_LOG");
    }
    // Restoring the variable alone changes no category; the rules must be applied again.
    applyLogRules();
}

}  // namespace
}  // namespace melodrix::window
