#include "player/files/file_copy.h"

#include <system_error>

#include "platform/base/file_error.h"

namespace melodrix::files {

namespace fs = std::filesystem;

void copyFileReplacing(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        throw FileError(source, ec ? ec.message() : "not a readable file");
    }
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        // A full disk leaves a partial copy; a song cut short is worse than none.
        std::error_code ignored;
        fs::remove(target, ignored);
        throw FileError(source, ec.message());
    }
}

bool isSameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace melodrix::files
