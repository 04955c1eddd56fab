// Test support: the one QCoreApplication that the media tests' event loops need.
#pragma once

#include <QCoreApplication>

namespace melodrix::media {

inline QCoreApplication& mediaTestApp() {
    static int argc = 1;
    static char name[] = "media_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                : new QCoreApplication(argc, argv);
    return *app;
}

}  // namespace melodrix::media
