// The two character translation columns: disc text (set.set) and karaoke text (setkar.set),
// 256 bytes each, mapping stored bytes to displayed cp1251 characters.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace melodrix::settings {

struct TranslationTable {
    std::array<std::uint8_t, 256> disc{};     // column 0, from set.set
    std::array<std::uint8_t, 256> karaoke{};  // column 1, from setkar.set

    // A stored disc byte b (1..255) is shown as entry b − 1. Byte 0 has no entry and shows
    // as character 0.
    std::uint8_t discChar(std::uint8_t b) const { return b == 0 ? 0 : disc[b - 1]; }
    // A stored karaoke byte b (0..255) is shown as entry b.
    std::uint8_t karaokeChar(std::uint8_t b) const { return karaoke[b]; }

    // The identity tables of the delivered templates: disc entry k is k + 1 (the last 0),
    // karaoke entry k is k.
    static TranslationTable identity();
};

// The file in `folder` whose name equals `name` without regard to letter case, if any.
std::optional<std::filesystem::path> findFileNoCase(const std::filesystem::path& folder,
                                                    const std::string& name);

// Reads one 256-byte column file. Throws FileError when it is missing, unreadable or short.
std::array<std::uint8_t, 256> readTranslationColumn(const std::filesystem::path& file);

}  // namespace melodrix::settings
