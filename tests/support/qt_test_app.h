// The one QApplication of a widget test process, made on first use and never destroyed:
// tearing it down after gtest's own statics crashes at exit.
#pragma once

#include <QApplication>

namespace melodrix {

inline QApplication& testApplication() {
    static int argc = 1;
    static char name[] = "melodrix-test";
    static char* argv[] = {name, nullptr};
    static auto* instance = new QApplication(argc, argv);
    return *instance;
}

}  // namespace melodrix
