/*
 * Converts the settings record between its 512 stored bytes and the fields of SettingsRecord.
 * fromBytes and toBytes mirror each other, so an offset or width changed in one must change in the
 * other. Together the fields and the reserved areas cover bytes 0 to 511 without a gap, which is
 * why a load followed by a save gives back the same bytes.
 */
#include "player/settings/settings_record.h"

#include <algorithm>
#include <vector>

#include "player/settings/record_file.h"

namespace melodrix::settings {
namespace {

// The destination's size sets how much is copied: reserved16 takes 98 bytes from offset 16, ending
// at 113, just before pictureTop.
template <std::size_t N>
void copyOut(std::span<const std::uint8_t> src, std::size_t offset,
             std::array<std::uint8_t, N>& dst) {
    for (std::size_t i = 0; i < N; ++i) dst[i] = offset + i < src.size() ? src[offset + i] : 0;
}

}  // namespace

SettingsRecord SettingsRecord::fromBytes(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> rec(kSettingsRecordSize, 0);
    // Bytes past 512 are ignored and missing ones stay zero, so the fixed offsets read below lie
    // inside the buffer whatever the input's length.
    std::copy_n(bytes.begin(), std::min(bytes.size(), kSettingsRecordSize), rec.begin());
    SettingsRecord r;
    r.lastDiscRow = readInt32(rec, 0);
    copyOut(rec, 4, r.reserved4);
    copyOut(rec, 16, r.reserved16);
    r.pictureTop = readInt16(rec, 114);
    r.pictureLeft = readInt16(rec, 116);
    r.letterFill = readInt16(rec, 118);
    r.pictureSizeIndex = readInt16(rec, 120);
    r.pictureFileIndex = readInt16(rec, 122);
    r.rowCountIndex = readInt16(rec, 124);
    r.videoClipIndex = readInt32(rec, 126);
    r.activeTextColor = readInt32(rec, 130);
    r.verseTextColor = readInt32(rec, 134);
    r.gridMarkBackColor = readInt32(rec, 138);
    r.gridMarkForeColor = readInt32(rec, 142);
    // Kept at full width, padding included; 146 + 110 = 256 is where fontName starts.
    r.dataFolder = readRawText(rec, 146, kDataFolderWidth);
    r.fontName = readRawText(rec, 256, kFontNameWidth);
    r.fontBold = readInt16(rec, 384);
    r.fontItalic = readInt16(rec, 386);
    r.textRaised = readInt16(rec, 388);
    copyOut(rec, 390, r.reserved390);
    return r;
}

std::array<std::uint8_t, kSettingsRecordSize> SettingsRecord::toBytes() const {
    std::array<std::uint8_t, kSettingsRecordSize> rec{};
    std::span<std::uint8_t> out(rec);
    writeInt32(out, 0, lastDiscRow);
    std::copy(reserved4.begin(), reserved4.end(), rec.begin() + 4);
    std::copy(reserved16.begin(), reserved16.end(), rec.begin() + 16);
    writeInt16(out, 114, pictureTop);
    writeInt16(out, 116, pictureLeft);
    writeInt16(out, 118, letterFill);
    writeInt16(out, 120, pictureSizeIndex);
    writeInt16(out, 122, pictureFileIndex);
    writeInt16(out, 124, rowCountIndex);
    writeInt32(out, 126, videoClipIndex);
    writeInt32(out, 130, activeTextColor);
    writeInt32(out, 134, verseTextColor);
    writeInt32(out, 138, gridMarkBackColor);
    writeInt32(out, 142, gridMarkForeColor);
    // Text shorter than its field is filled up with spaces: the 8 bytes of "/home/x/" are followed
    // by 102 spaces.
    writeText(out, 146, kDataFolderWidth, dataFolder);
    writeText(out, 256, kFontNameWidth, fontName);
    writeInt16(out, 384, fontBold);
    writeInt16(out, 386, fontItalic);
    writeInt16(out, 388, textRaised);
    std::copy(reserved390.begin(), reserved390.end(), rec.begin() + 390);
    return rec;
}

std::string SettingsRecord::dataFolderTrimmed() const { return trimRight(dataFolder); }
std::string SettingsRecord::fontNameTrimmed() const { return trimRight(fontName); }

}  // namespace melodrix::settings
