// Feeds arbitrary bytes to the start of a disc song as NewList.lst and rmidi.img (cut from the
// input): every song of the index is looked up as the grid does, cut into the three work files
// by the real extraction and read back into lyric tables. A record that places a part outside
// the image is refused with FileError and leaves the old work files alone.
#include "fuzz/fuzz_support.h"
#include "platform/base/file_error.h"
#include "player/disc/disc_song_start.h"
#include "player/disc/lyric_text.h"
#include "player/disc/song_index.h"
#include "player/settings/record_file.h"

namespace {

using namespace melodrix;
namespace fs = std::filesystem;

const std::vector<std::uint8_t> kOldWork{'o', 'l', 'd'};

void putOldWorkFiles(const disc::WorkFiles& files) {
    for (const auto* path : {&files.midi, &files.code, &files.lyric})
        settings::writeFileAtomically(*path, kOldWork);
}

bool oldWorkFilesKept(const disc::WorkFiles& files) {
    for (const auto* path : {&files.midi, &files.code, &files.lyric})
        if (settings::readWholeFile(*path) != kOldWork) return false;
    return true;
}

std::uintmax_t sizeOf(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [indexBytes, imageBytes] = fuzz::splitInput(data, size);
    const disc::SongIndexFile index(fuzz::scratchFile(disc::kSongIndexFileName, indexBytes));
    const disc::DiscImage image(fuzz::scratchFile(disc::kDiscImageFileName, imageBytes));
    const auto work = fuzz::scratchFolder() / "work";
    fs::create_directories(work);
    const auto files = disc::WorkFiles::in(work);
    const auto table = settings::TranslationTable::identity();

    for (int row = 1; row <= 4; ++row) {
        const auto song = index.song(row);
        if (!song) break;
        putOldWorkFiles(files);
        try {
            const auto prepared = disc::prepareDiscSong(image, *song, work, table);
            fuzz::check(sizeOf(files.midi) == static_cast<std::uintmax_t>(song->midiLength) + 1);
            fuzz::check(prepared.work.hasCode == (song->codeLength > 0));
            fuzz::check(prepared.work.hasCode
                            ? sizeOf(files.code) == static_cast<std::uintmax_t>(song->codeLength)
                            : !fs::exists(files.code));
            fuzz::check(sizeOf(files.lyric) <= static_cast<std::uintmax_t>(song->lyricLength) + 1);
            fuzz::check(prepared.work.hasCode || prepared.lyrics.events.count() == 0);
            fuzz::checkTables(prepared.lyrics.rows, prepared.lyrics.events);
            // The lyric text panel reads the same part: it cannot be refused now.
            const auto text = disc::lyricPanelText(image, *song, table);
            fuzz::check(text.size() <= 2 * (static_cast<std::size_t>(song->lyricLength) + 1));
        } catch (const FileError&) {
            fuzz::check(oldWorkFilesKept(files));
        }
    }
    return 0;
}
