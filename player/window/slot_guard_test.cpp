/*
 * Checks through a real Qt signal that a FileError thrown in a guarded slot ends at the installed
 * handler, and that a failing optional step does not stop the step after it.
 */
#include "player/window/slot_guard.h"

#include <string>

#include <gtest/gtest.h>

#include <QObject>
#include <QString>

#include "platform/base/file_error.h"
#include "player/window/optional_step.h"

namespace melodrix::window {
namespace {

// A required file that fails inside a slot reaches the application's handler and goes no
// further: the signal's emitter returns normally.
TEST(SlotGuard, ARequiredFileFailureInASlotGoesToTheHandler) {
    std::string failed;
    setRequiredFileFailureHandler([&](const FileError& error) { failed = error.reason(); });
    QObject sender;
    QString seen;
    QObject::connect(&sender, &QObject::objectNameChanged, &sender,
                     guarded([&](const QString& name) { seen = name; }));
    // Qt calls the slots of one signal in connection order, so the first has stored the name
    // before this one throws.
    QObject::connect(&sender, &QObject::objectNameChanged, &sender,
                     guarded([] { throw FileError("Param.prm", "disk full"); }));
    EXPECT_NO_THROW(sender.setObjectName(QStringLiteral("grid")));
    EXPECT_EQ(seen, QStringLiteral("grid"))
        << "the signal's argument reaches a handler that wants it";
    EXPECT_EQ(failed, "disk full");
    // The handler is process-wide and holds a reference to the local string, so it must go before
    // the test returns.
    setRequiredFileFailureHandler(nullptr);
}

TEST(SlotGuard, OptionalStepsGoOnAfterAFailure) {
    int after = 0;
    optionalStep("a failing step", [] { throw FileError("PIC.BMP", "cannot write"); });
    optionalStep("the next step", [&] { ++after; });
    EXPECT_EQ(after, 1);
}

}  // namespace
}  // namespace melodrix::window
