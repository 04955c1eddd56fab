#include "player/settings/settings_file.h"

#include <algorithm>
#include <system_error>

#include "platform/base/file_error.h"
#include "player/settings/cp1251.h"
#include "player/settings/exact_text.h"
#include "player/settings/record_file.h"

namespace melodrix::settings {
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kRowTableFirstRecord = 257;  // 2-byte record number of entry 0

// The user's copy of a settings file, restored from the template when it is shorter than
// `needed` bytes. Returns the path to read.
fs::path usableCopy(const fs::path& userFolder, const fs::path& templateFolder,
                    const std::string& name, std::uintmax_t needed,
                    std::vector<std::string>& restored) {
    const auto found = findFileNoCase(userFolder, name);
    const fs::path path = found ? *found : userFolder / name;
    std::error_code ec;
    const auto size = fs::exists(path, ec) ? fs::file_size(path, ec) : 0;
    if (found && !ec && size >= needed) return path;

    const auto templ = findFileNoCase(templateFolder, name);
    if (!templ) throw FileError(path, "damaged, and no template to restore it from");
    writeFileAtomically(path, readWholeFile(*templ));
    restored.push_back(name);
    return path;
}

}  // namespace

SettingsRecord SettingsFile::load() const {
    const auto bytes = RecordFile(m_path, kSettingsRecordSize).read(1);
    if (bytes.size() < kSettingsRecordSize) throw FileError(m_path, "shorter than one record");
    return SettingsRecord::fromBytes(bytes);
}

void SettingsFile::save(const SettingsRecord& record, bool busy,
                        std::optional<int> selectedPlayList, std::int16_t currentGridRow) const {
    if (busy) return;
    saveUnconditionally(record, selectedPlayList, currentGridRow);
}

void SettingsFile::saveUnconditionally(const SettingsRecord& record,
                                       std::optional<int> selectedPlayList,
                                       std::int16_t currentGridRow) const {
    // Record and row entry go out in one replacement of the file, so a crash between them
    // cannot leave one without the other.
    std::error_code ec;
    std::vector<std::uint8_t> whole = fs::exists(m_path, ec)
                                          ? readFileStart(m_path, kMaxSettingsFileSize)
                                          : std::vector<std::uint8_t>{};
    const auto held = whole;
    if (whole.size() < kSettingsRecordSize) whole.resize(kSettingsRecordSize, 0);
    const auto bytes = record.toBytes();
    std::copy(bytes.begin(), bytes.end(), whole.begin());
    if (selectedPlayList && *selectedPlayList >= 0 &&
        static_cast<std::size_t>(*selectedPlayList) < kRowTableEntries) {
        const auto offset =
            static_cast<std::size_t>(*selectedPlayList + kRowTableFirstRecord - 1) * 2;
        if (whole.size() < offset + 2) whole.resize(offset + 2, 0);
        writeInt16(whole, offset, currentGridRow);
    }
    // A save that changes nothing writes nothing: the settings are saved at every row click,
    // and on a full disk an unchanged file is no failure to tell.
    const auto size = fs::file_size(m_path, ec);
    if (!ec && whole == held && size == held.size()) return;
    writeFileAtomically(m_path, whole);
}

bool SettingsFile::oversized() const {
    return RecordFile(m_path, kSettingsRecordSize).length() > kMaxSettingsFileSize;
}

std::int16_t SettingsFile::rememberedRow(int playListPosition) const {
    if (playListPosition < 0 || static_cast<std::size_t>(playListPosition) >= kRowTableEntries)
        return 0;
    const auto bytes = RecordFile(m_path, 2).read(playListPosition + kRowTableFirstRecord);
    return bytes.size() == 2 ? readInt16(bytes, 0) : 0;
}

LoadedSettings loadSettingsFiles(const fs::path& userFolder, const fs::path& templateFolder) {
    LoadedSettings out;
    const auto param =
        usableCopy(userFolder, templateFolder, kParamFileName, kSettingsRecordSize, out.restored);
    const auto disc = usableCopy(userFolder, templateFolder, kDiscTableFileName, 256, out.restored);
    const auto kar =
        usableCopy(userFolder, templateFolder, kKaraokeTableFileName, 256, out.restored);
    out.record = SettingsFile(param).load();
    if (SettingsFile(param).oversized()) {
        writeFileAtomically(param, readFileStart(param, kMaxSettingsFileSize));
        out.cut.push_back(kParamFileName);
    }
    if (!out.restored.empty() && out.restored.front() == kParamFileName) {
        // A restored template has a blank data folder; point it here so saves land beside it.
        auto folder = userFolder.string();
        if (folder.empty() || folder.back() != static_cast<char>(fs::path::preferred_separator))
            folder.push_back(static_cast<char>(fs::path::preferred_separator));
        out.record.dataFolder = fieldForm(folder, SettingsRecord::kDataFolderWidth);
        SettingsFile(param).saveUnconditionally(out.record, std::nullopt, 0);
    }
    out.table.disc = readTranslationColumn(disc);
    out.table.karaoke = readTranslationColumn(kar);
    return out;
}

}  // namespace melodrix::settings
