// The songs' measured loudness kept in the user data folder (player/settings/loudness_cache.h),
// as the media device's loudness memory: a song is measured once, on its first play.
// Thread: recall and keep run on the device's measuring threads, two at once at most; one lock
// guards the file and its contents. The file is read at the first recall.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/media/song_loudness.h"
#include "player/settings/loudness_cache.h"

namespace melodrix::shell {

class FileLoudnessMemory : public media::LoudnessMemory {
public:
    explicit FileLoudnessMemory(std::filesystem::path file) : m_file(std::move(file)) {}

    std::optional<media::SongLoudness> recall(const std::string& path,
                                              std::string* identity) override;
    void keep(const std::string& identity, const media::SongLoudness& loudness) override;

private:
    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::optional<settings::LoudnessCache> m_cache;  // read at the first recall
};

}  // namespace melodrix::shell
