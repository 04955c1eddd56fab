/*
 * Looks up and stores loudness by a song's identity, which is worked out from the file at its
 * path. recall hands that identity back even when nothing is kept, so that the caller can pass it
 * to keep after measuring. File errors are logged and never leave either method.
 */
#include "player/shell/loudness_memory.h"

#include "platform/base/file_error.h"
#include "player/settings/song_choices.h"
#include "player/window/window_log.h"

namespace melodrix::shell {

std::optional<media::SongLoudness> FileLoudnessMemory::recall(const std::string& path,
                                                              std::string* identity) {
    // Stays empty on failure, which tells the caller that there is no identity to keep a result
    // under.
    identity->clear();
    std::string name;
    try {
        // Done before taking the lock, so one thread reading its song does not hold up the other.
        name = settings::fileSongIdentity(std::filesystem::path(path));
    } catch (const FileError& error) {
        // The song itself will tell the user; its loudness is just not kept.
        qCWarning(logPlayback) << "loudness not kept:" << error.what();
        return std::nullopt;
    }
    std::lock_guard lock(m_mutex);
    if (!m_cache) {
        auto loaded = settings::loadLoudnessCache(m_file);
        if (!loaded.problem.empty()) {
            qCWarning(logPlayback).noquote() << QString::fromStdString(m_file.string()) << "-"
                                             << QString::fromStdString(loaded.problem);
        }
        // Used even when a problem was reported; since m_cache is now set, the file is not read
        // again.
        m_cache = std::move(loaded.cache);
    }
    *identity = name;
    const auto kept = m_cache->find(name);
    if (!kept) return std::nullopt;
    qCDebug(logPlayback, "loudness of %s known: %.2f LUFS, peak %.2f dBFS", name.c_str(),
            kept->lufs, kept->peakDbfs);
    return media::SongLoudness{kept->lufs, kept->peakDbfs};
}

void FileLoudnessMemory::keep(const std::string& identity, const media::SongLoudness& loudness) {
    std::lock_guard lock(m_mutex);
    // Nothing is written before a recall has loaded the cache, or when set() returns false.
    if (!m_cache || !m_cache->set(identity, {loudness.lufs, loudness.peakDbfs})) return;
    qCInfo(logPlayback, "loudness of %s measured: %.2f LUFS, peak %.2f dBFS", identity.c_str(),
           loudness.lufs, loudness.peakDbfs);
    try {
        // Still under the lock, so the cache cannot change while it is being written.
        settings::saveLoudnessCache(m_file, *m_cache);
    } catch (const FileError& error) {
        // Costs only the measuring again at the next run.
        qCWarning(logPlayback) << "loudness not kept:" << error.what();
    }
}

}  // namespace melodrix::shell
