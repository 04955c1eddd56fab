// The binary contract between the program and a control library: the four C entry points
// every library exports, their result codes, and the class factory the host creates controls
// with. Libraries and host are built with the same compiler and the same Qt.
#pragma once

#include <cstdint>

class QWidget;

#if defined(_WIN32)
#define MELODRIX_COMPONENT_EXPORT __declspec(dllexport)
#else
#define MELODRIX_COMPONENT_EXPORT __attribute__((visibility("default")))
#endif

namespace melodrix::components {

// Result codes of the entry points, with the values the component model has always used.
inline constexpr std::int32_t kResultOk = 0;
inline constexpr std::int32_t kResultFalse = 1;
inline constexpr std::int32_t kNoInterface = static_cast<std::int32_t>(0x80004002u);
inline constexpr std::int32_t kClassNotAvailable = static_cast<std::int32_t>(0x80040111u);
inline constexpr std::int32_t kRegistrationFailed = static_cast<std::int32_t>(0x80040201u);

// Interface identifier to pass to DllGetClassObject for a ClassFactory.
inline constexpr char kClassFactoryInterface[] = "melodrix.ClassFactory/1";

// Creates controls of one class. Owned by its library, valid while the library is loaded
// (the host never unloads one).
class ClassFactory {
public:
    // A new control, a child of `parent` (which owns it; may be null).
    virtual QWidget* createInstance(QWidget* parent) = 0;

protected:
    ~ClassFactory() = default;
};

// The exported entry points, looked up by these names:
// DllRegisterServer: records the library's own absolute path under its identifier in the
//   registry (ComponentRegistry::defaultPath()); kResultOk or kRegistrationFailed.
// DllUnregisterServer: removes that record; kResultOk or kRegistrationFailed.
// DllGetClassObject(classId, interfaceId, object): classId is the programmatic identifier;
//   stores a ClassFactory* in *object; kResultOk, kClassNotAvailable or kNoInterface.
// DllCanUnloadNow: kResultOk when none of the library's controls lives, else kResultFalse.
extern "C" {
using DllRegisterServerFunction = std::int32_t (*)();
using DllUnregisterServerFunction = std::int32_t (*)();
using DllGetClassObjectFunction = std::int32_t (*)(const char* classId, const char* interfaceId,
                                                   void** object);
using DllCanUnloadNowFunction = std::int32_t (*)();
}

}  // namespace melodrix::components
