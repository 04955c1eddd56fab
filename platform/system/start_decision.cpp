#include "platform/system/start_decision.h"

namespace melodrix::platform {
namespace fs = std::filesystem;

StartRoute decideStart(const fs::path& userDataFolder) {
    auto path = userDataFolder;
    if (!path.has_filename()) path = path.parent_path();
    std::error_code ec;
    // symlink_status: a dangling link is still "something of that name".
    return fs::exists(fs::symlink_status(path, ec)) ? StartRoute::StartFolderChooser
                                                    : StartRoute::FirstRunSetup;
}

}  // namespace melodrix::platform
