// Which disc each play list was made for, kept beside NewpList.lst in a file of its own (the
// play-list file keeps its layout for every reader of it). An entry holds positions in the disc
// image, so a list played with another disc would read another song's bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace melodrix::disc {

inline constexpr const char* kPlayListDiscsFileName = "NewpList.discs";

// A disc told apart by its image: the size and a checksum of blocks spread evenly over it (all
// of a small image), so telling one costs a fixed, small read however large the image is.
struct DiscFingerprint {
    std::uint64_t size = 0;
    std::uint64_t sum = 0;

    bool operator==(const DiscFingerprint&) const = default;
};

// Throws FileError when the image cannot be read.
DiscFingerprint fingerprintOf(const std::filesystem::path& image);

class PlayListDiscs {
public:
    explicit PlayListDiscs(std::filesystem::path path) : m_path(std::move(path)) {}
    const std::filesystem::path& path() const { return m_path; }

    // The disc list `name` (cp1251, compared trimmed) was made for; nothing for a list made
    // before discs were kept, or when the file is missing or unreadable.
    std::optional<DiscFingerprint> of(std::string_view name) const;

    // Keeps `disc` for list `name`, replacing what was kept. Throws FileError (the old file
    // stays).
    void set(std::string_view name, const DiscFingerprint& disc) const;

private:
    std::filesystem::path m_path;
};

}  // namespace melodrix::disc
