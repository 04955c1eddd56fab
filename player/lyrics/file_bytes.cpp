#include "player/lyrics/file_bytes.h"

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"

namespace melodrix::lyrics {

std::vector<std::uint8_t> readFileOrEmpty(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    try {
        return settings::readWholeFile(path);
    } catch (const FileError&) {
        return {};  // the readers treat an unreadable file as one without content
    }
}

}  // namespace melodrix::lyrics
