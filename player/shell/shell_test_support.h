// Shared pieces of the shell's widget tests: the built templates and a fresh user data folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "first_run_setup.h"
#include "qt_test_app.h"
#include "test_folder.h"

namespace melodrix::shell::testing {

// The templates the build writes beside the program.
inline std::filesystem::path templatesFolder() {
    const char* binary = std::getenv("MELODRIX_BINARY_DIR");
    return std::filesystem::path(binary ? binary : ".") / "bin" / "data";
}

// "<folder>/Melodrix Video/" set up as the first-run setup leaves it.
inline std::string makeUserDataFolder(const TestFolder& folder) {
    std::string user = (folder.path() / "Melodrix Video").string() + "/";
    createUserDataFolder(user, templatesFolder());
    return user;
}

}  // namespace melodrix::shell::testing
