// A raw Deflate / Deflate64 decoder into memory. Deflate64 (zip method 9) is Deflate with a
// 64 KB window, length code 285 taking 16 extra bits and distance codes 30 and 31; no common
// library reads it, so zips made by Windows' and 7-Zip's "Deflate64" need this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace melodrix::songs {

struct InflateResult {
    std::vector<std::uint8_t> bytes;
    std::optional<std::string> error;  // "truncated", "too large", "damaged"
};

// Decodes `input` as one raw Deflate (or Deflate64) stream. Output past `maxOutput` bytes stops
// the decoding with the error "too large", so a stream that expands without end costs no more
// than that.
InflateResult inflateRaw(std::span<const std::uint8_t> input, bool deflate64,
                         std::size_t maxOutput);

}  // namespace melodrix::songs
