// Shared pieces of the widget tests: the built templates, a fresh user data folder, and
// a registry of control libraries private to the test process (the controls are created by
// identifier and register themselves; the user's own registry is never touched).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QTemporaryDir>

#include "platform/components/component_registry.h"
#include "platform/media/midi_synth.h"
#include "player/window/user_data_folder.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/test_folder.h"

namespace melodrix::test_support {

// Points the process at a registry file in a temporary folder that lives until the process
// ends. Set while static objects are built, before any test creates a control.
inline const bool kPrivateControlRegistry = [] {
    static QTemporaryDir folder;
    qputenv(components::ComponentRegistry::kRegistryVariable,
            folder.filePath(QStringLiteral("components.reg")).toUtf8());
    return true;
}();

// The synthesizer of an Application under test: the null output, never a sound card.
inline const media::MidiSynth::Options kSilentSynth{media::MidiSynth::Output::Null, 1.0};

// The templates the build writes beside the program.
inline std::filesystem::path templatesFolder() {
    const char* binary = std::getenv("MELODRIX_BINARY_DIR");
    return std::filesystem::path(binary ? binary : ".") / "bin" / "data";
}

// "<folder>/Melodrix Video/" set up as the first-run setup leaves it.
inline std::string makeUserDataFolder(const TestFolder& folder) {
    std::string user = (folder.path() / "Melodrix Video").string() + "/";
    window::createUserDataFolder(user, templatesFolder());
    return user;
}

}  // namespace melodrix::test_support
