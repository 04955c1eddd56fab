// Feeds arbitrary bytes to the disc play-list file as NewpList.lst, then adds and removes an
// entry through the real writer: no entry in use is ever overwritten, what is added can be
// found and removed again, and nothing throws but FileError.
#include "fuzz/fuzz_support.h"
#include "platform/base/file_error.h"
#include "player/disc/play_list_file.h"
#include "player/settings/record_file.h"

namespace {

using namespace melodrix;

// Every slot holding a named entry, as raw records, by slot.
std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> entriesInUse(
    std::span<const std::uint8_t> bytes) {
    std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> used;
    const auto whole = bytes.size() / disc::kPlayListRecordSize;
    for (std::size_t k = 2; k <= whole; ++k) {
        const auto rec =
            bytes.subspan((k - 1) * disc::kPlayListRecordSize, disc::kPlayListRecordSize);
        if (!settings::trim(settings::readRawText(rec, 256, disc::kListNameWidth)).empty())
            used.emplace_back(static_cast<std::int64_t>(k),
                              std::vector<std::uint8_t>(rec.begin(), rec.end()));
    }
    return used;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const disc::PlayListFile file(fuzz::scratchFile(disc::kPlayListFileName, bytes));
    const auto names = file.loadNames();
    for (const auto& n : names) fuzz::check(!n.empty() && n == settings::trim(n));

    const auto count = file.count();
    fuzz::check(count.entries >= 0 && count.entries <= disc::kMaxPlayListEntries);
    const auto shown = file.loadList(names.empty() ? std::string("x") : names.front());
    for (const auto& e : shown)
        fuzz::check(e.entryFlag == 0 && e.slot >= 2 && e.slot <= count.entries + 1);

    const auto before = entriesInUse(settings::readWholeFile(file.path()));
    disc::SongRecord song;
    song.number = 7;
    song.title = "Fuzz";
    std::int64_t slot = 0;
    try {
        slot = file.append(song, "  List  ", "stamp-of-the-fuzzer");
    } catch (const FileError&) {
        return 0;  // a full file is refused
    }
    const auto added = settings::readWholeFile(file.path());
    for (const auto& [k, rec] : before) {
        fuzz::check(k != slot);
        // Loading only zeroes entry flags; an add leaves every entry in use as it was.
        auto kept = std::span(added).subspan(
            static_cast<std::size_t>(k - 1) * disc::kPlayListRecordSize, disc::kPlayListRecordSize);
        fuzz::check(std::equal(kept.begin(), kept.end(), rec.begin()));
    }
    const auto after = file.count();
    fuzz::check(!after.repaired && slot >= 2 && slot <= after.entries + 1);
    const auto found = file.findByStamp("stamp-of-the-fuzzer");
    fuzz::check(found.has_value());
    const auto list = file.loadList("List");
    fuzz::check(
        std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.slot == slot; }));
    fuzz::check(file.remove("stamp-of-the-fuzzer"));
    return 0;
}
