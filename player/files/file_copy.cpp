#include "player/files/file_copy.h"

#include <string>
#include <system_error>

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"

namespace melodrix::files {

namespace fs = std::filesystem;

void copyFileReplacing(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        throw FileError(source, ec ? ec.message() : "not a readable file");
    }
    // Through a temporary file beside the target: a full disk or a kill part-way leaves the
    // old file as it was, never a song cut short.
    try {
        settings::copyFileAtomically(source, target);
    } catch (const FileError& error) {
        throw FileError(source, "cannot copy to " + target.string() + ": " + error.reason());
    }
}

bool isSameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace melodrix::files
