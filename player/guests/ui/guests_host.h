// The program's side of the guests' server: starts and stops it, makes the token, keeps the
// queue in the user data folder and the song list fresh, and tells the window of changes.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "player/guests/guest_api.h"
#include "player/guests/guest_settings.h"
#include "player/guests/ui/guest_songs.h"

namespace melodrix::guests {

class GuestServer;

inline constexpr char kGuestQueueFileName[] = "GuestQueue.txt";

class GuestsHost : public QObject {
    Q_OBJECT
public:
    // `sources` says, on the window's thread, where songs are listed now.
    GuestsHost(std::filesystem::path userDataFolder, std::function<GuestSongSources()> sources,
               QObject* parent = nullptr);
    ~GuestsHost() override;

    // Starts listening on `listenAddress`, `port` (0: any free one) with a new token; the
    // address to open, or empty when it cannot listen (logged). The kept queue is read first.
    QString start(unsigned short port, const std::string& listenAddress = "0.0.0.0");
    // Stops the server and forgets the token.
    void stop();
    bool running() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

    GuestBook& book() { return m_book; }
    std::optional<GuestSongPlace> placeOf(const std::string& id) const;
    // Gathers the song list again when the sources changed (on a thread of its own), or now.
    void refreshSongs(bool force = false);

signals:
    void queueChanged();
    void runningChanged(bool running);

private:
    void keep(const std::string& kept);

    std::filesystem::path m_userDataFolder;
    std::function<GuestSongSources()> m_sources;
    GuestBook m_book;
    std::unique_ptr<GuestApi> m_api;
    std::unique_ptr<GuestServer> m_server;
    QString m_address;
    std::optional<GuestSongSources> m_gathered;
    std::shared_ptr<const std::unordered_map<std::string, GuestSongPlace>> m_places;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QTimer* m_refresh = nullptr;
    std::thread m_gathering;
    std::shared_ptr<const SongCatalog> m_retired;  // freed by the next gathering
    std::atomic<bool> m_gatheringBusy = false;
    std::mutex m_keeping;
};

}  // namespace melodrix::guests
