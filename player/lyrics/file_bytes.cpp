/*
 * Checks a file's size before loading it and turns a refusal or a FileError into an empty byte
 * vector, so callers handle one case.
 */
#include "player/lyrics/file_bytes.h"

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"

namespace melodrix::lyrics {

std::optional<std::string> songFileTooLarge(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A size of exactly the limit passes, and a failed size query counts as not too large.
    if (ec || size <= kMaxSongFileBytes) return std::nullopt;
    constexpr std::uintmax_t kMegabyte = 1024 * 1024;
    // Rounded up, so one byte over 64 MB reads as 65 MB and not as the permitted 64.
    return "too large to be a song: " + std::to_string((size + kMegabyte - 1) / kMegabyte) +
           " MB (a song file holds at most " + std::to_string(kMaxSongFileBytes / kMegabyte) +
           " MB)";
}

std::vector<std::uint8_t> readFileOrEmpty(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || songFileTooLarge(path)) return {};
    try {
        return settings::readWholeFile(path);
    } catch (const FileError&) {
        return {};  // the readers treat an unreadable file as one without content
    }
}

}  // namespace melodrix::lyrics
