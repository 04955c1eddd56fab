/*
 * Serves one control class to a host: records the library's path under an identifier, hands out
 * the class factory and counts live controls. getClassObject passes out this same object as the
 * factory, so the host's request for a control arrives at createInstance. That method raises
 * m_liveControls, a control's destruction lowers it, and canUnloadNow reads it.
 */
#include "platform/components/control_server.h"

#include "platform/components/component_registry.h"

#include <QFileInfo>
#include <QObject>
#include <QWidget>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace melodrix::components {

ControlServer::ControlServer(const char* progId, CreateFunction create)
    : m_progId(QString::fromUtf8(progId)), m_create(create) {}

QString ControlServer::libraryPath() const {
    // The server object lives in the library's own data, so its address names the library.
#if defined(_WIN32)
    HMODULE module = nullptr;
    // The unchanged-refcount flag makes this a plain lookup, so asking for the path does not keep
    // the library loaded.
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(this), &module)) {
        return {};
    }
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(module, buffer, MAX_PATH * 4);
    const QString file = QString::fromWCharArray(buffer, static_cast<int>(length));
#else
    Dl_info info{};
    if (dladdr(this, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    const QString file = QString::fromLocal8Bit(info.dli_fname);
#endif
    const QFileInfo fileInfo(file);
    const QString canonical = fileInfo.canonicalFilePath();
    // canonicalFilePath resolves symbolic links but is empty for a file that does not exist, hence
    // the fallback.
    return canonical.isEmpty() ? fileInfo.absoluteFilePath() : canonical;
}

std::int32_t ControlServer::registerServer() {
    const QString path = libraryPath();
    if (path.isEmpty()) {
        return kRegistrationFailed;
    }
    return ComponentRegistry().add(m_progId, path) ? kResultOk : kRegistrationFailed;
}

std::int32_t ControlServer::unregisterServer() {
    return ComponentRegistry().remove(m_progId) ? kResultOk : kRegistrationFailed;
}

std::int32_t ControlServer::getClassObject(const char* classId, const char* interfaceId,
                                           void** object) {
    if (object == nullptr) {
        return kNoInterface;
    }
    *object = nullptr;
    // The result is already null here, so a refused request leaves no stale pointer with the
    // caller.
    if (classId == nullptr ||
        QString::fromUtf8(classId).compare(m_progId, Qt::CaseInsensitive) != 0) {
        return kClassNotAvailable;
    }
    if (interfaceId == nullptr || std::strcmp(interfaceId, kClassFactoryInterface) != 0) {
        return kNoInterface;
    }
    *object = static_cast<ClassFactory*>(this);
    return kResultOk;
}

std::int32_t ControlServer::canUnloadNow() const {
    return m_liveControls == 0 ? kResultOk : kResultFalse;
}

QWidget* ControlServer::createInstance(QWidget* parent) {
    QWidget* control = m_create(parent);
    ++m_liveControls;
    // The lambda uses this server when the control dies, so the server must outlive its controls.
    QObject::connect(control, &QObject::destroyed, [this] { --m_liveControls; });
    return control;
}

}  // namespace melodrix::components
