/*
 * Reads byte ranges out of a disc image file. The constructor checks the file, notes its size and
 * opens one stream, which every later read shares after its range is checked against that size.
 * Failures there are thrown as FileError with the image's path, while the separate usability test
 * only answers yes or no.
 */
#include "player/disc/disc_image.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/base/file_error.h"

namespace melodrix::disc {

bool isUsableDiscImage(const std::filesystem::path& path) {
    // With an error code, a missing file gives false instead of an exception.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return !ec && size > 0;
}
namespace fs = std::filesystem;

DiscImage::DiscImage(fs::path path) : m_path(std::move(path)) {
    std::error_code ec;
    if (!fs::is_regular_file(m_path, ec)) throw FileError(m_path, "the disc image is missing");
    m_size = fs::file_size(m_path, ec);
    if (ec) throw FileError(m_path, ec.message());
    m_in.open(m_path, std::ios::binary);
    if (!m_in) throw FileError(m_path, std::strerror(errno));
}

std::vector<std::uint8_t> DiscImage::readPart(std::string_view part, std::int64_t start,
                                              std::int64_t length, bool withLookAhead) const {
    const auto size = static_cast<std::int64_t>(m_size);
    // `start` counts from 1. Comparing by subtraction, after start - 1 is known to fit, avoids
    // overflow from a huge length. In a 100-byte image, start 91 with length 10 passes and length
    // 11 throws.
    if (start < 1 || length < 0 || start - 1 > size || length > size - (start - 1)) {
        throw FileError(m_path, "the song record places its " + std::string(part) +
                                    " part outside the disc image (start " + std::to_string(start) +
                                    ", length " + std::to_string(length) + ", image " +
                                    std::to_string(size) + " bytes)");
    }
    // The look-ahead byte lies behind the part; at the image's end nothing is read for it.
    const bool lookAheadInside = withLookAhead && start - 1 + length < size;
    // The look-ahead byte keeps this zero when the part ends at the image's end.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length) + (withLookAhead ? 1 : 0), 0);
    const auto toRead = static_cast<std::streamsize>(length + (lookAheadInside ? 1 : 0));
    if (toRead > 0) {
        // An earlier failed read leaves error flags that would make this one fail too.
        m_in.clear();
        m_in.seekg(static_cast<std::streamoff>(start - 1));
        if (!m_in.read(reinterpret_cast<char*>(bytes.data()), toRead))
            throw FileError(m_path, "read failed");
    }
    return bytes;
}

}  // namespace melodrix::disc
