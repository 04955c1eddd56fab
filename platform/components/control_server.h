// The library side of the component model for a library that serves one control class:
// self-registration under its identifier, the class factory, and the count of live controls
// that the unload test reports. MELODRIX_CONTROL_LIBRARY defines the four exported entry points.
#pragma once

#include "platform/components/component_abi.h"

#include <QString>

namespace melodrix::components {

class ControlServer final : private ClassFactory {
public:
    using CreateFunction = QWidget* (*)(QWidget* parent);

    ControlServer(const char* progId, CreateFunction create);

    std::int32_t registerServer();
    std::int32_t unregisterServer();
    std::int32_t getClassObject(const char* classId, const char* interfaceId, void** object);
    std::int32_t canUnloadNow() const;

    // Absolute path of the library file this server lives in; empty if it cannot be found.
    QString libraryPath() const;

private:
    QWidget* createInstance(QWidget* parent) override;

    QString m_progId;
    CreateFunction m_create;
    int m_liveControls = 0;
};

}  // namespace melodrix::components

// Defines the exported C entry points of a control library serving `WidgetClass` under
// `progIdText`. Use once, at namespace scope, in the library's entry source file.
#define MELODRIX_CONTROL_LIBRARY(progIdText, WidgetClass)                                     \
    namespace {                                                                               \
    melodrix::components::ControlServer& controlServer() {                                    \
        static melodrix::components::ControlServer server(                                    \
            progIdText, [](QWidget* parent) -> QWidget* { return new WidgetClass(parent); }); \
        return server;                                                                        \
    }                                                                                         \
    }                                                                                         \
    extern "C" MELODRIX_COMPONENT_EXPORT std::int32_t DllRegisterServer() {                   \
        return controlServer().registerServer();                                              \
    }                                                                                         \
    extern "C" MELODRIX_COMPONENT_EXPORT std::int32_t DllUnregisterServer() {                 \
        return controlServer().unregisterServer();                                            \
    }                                                                                         \
    extern "C" MELODRIX_COMPONENT_EXPORT std::int32_t DllGetClassObject(                      \
        const char* classId, const char* interfaceId, void** object) {                        \
        return controlServer().getClassObject(classId, interfaceId, object);                  \
    }                                                                                         \
    extern "C" MELODRIX_COMPONENT_EXPORT std::int32_t DllCanUnloadNow() {                     \
        return controlServer().canUnloadNow();                                                \
    }
