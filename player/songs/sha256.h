// SHA-256 of a run of bytes, as 64 lower-case hex digits: names the exact bytes a song was made of.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace melodrix::songs {

std::string sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace melodrix::songs
