#include "player/files/open_target.h"

#include <system_error>

#include "player/files/file_pattern.h"
#include "player/files/working_copy.h"

namespace melodrix::files {

namespace fs = std::filesystem;

OpenTarget classifyOpenTarget(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        return OpenTarget::Missing;
    }
    if (fs::is_directory(status)) {
        return OpenTarget::Folder;
    }
    const std::string name = path.filename().string();
    // The browser lists ordinary files that are not hidden; anything else could not be
    // selected there, so it is not played from outside either.
    if (!fs::is_regular_file(status) || name.starts_with('.') ||
        !matchesFilePattern(name, kKaraokeFilePattern)) {
        return OpenTarget::OtherType;
    }
    return OpenTarget::KaraokeFile;
}

}  // namespace melodrix::files
