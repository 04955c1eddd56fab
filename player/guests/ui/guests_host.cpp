#include "player/guests/ui/guests_host.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <span>
#include <thread>

#include "platform/base/file_error.h"
#include "player/guests/guest_page.h"
#include "player/guests/guest_server.h"
#include "player/settings/record_file.h"

Q_LOGGING_CATEGORY(logGuests, "melodrix.guests")

namespace melodrix::guests {

GuestsHost::GuestsHost(std::filesystem::path userDataFolder,
                       std::function<GuestSongSources()> sources, QObject* parent)
    : QObject(parent),
      m_userDataFolder(std::move(userDataFolder)),
      m_sources(std::move(sources)),
      m_book(readGuestSettings(m_userDataFolder).limits) {
    // The server's thread tells of changes; the file is written there, the window hears of it
    // by a queued call.
    m_book.onChange([this, alive = std::weak_ptr<bool>(m_alive)](const std::string& kept) {
        keep(kept);
        QMetaObject::invokeMethod(
            this,
            [this, alive] {
                if (!alive.expired()) emit queueChanged();
            },
            Qt::QueuedConnection);
    });
    // Folders change while the program runs: a look every few seconds costs next to nothing.
    m_refresh = new QTimer(this);
    m_refresh->setInterval(5000);
    connect(m_refresh, &QTimer::timeout, this, [this] { refreshSongs(); });
}

GuestsHost::~GuestsHost() {
    *m_alive = false;
    stop();
    m_book.onChange({});
    if (m_gathering.joinable()) m_gathering.join();
}

QString GuestsHost::start(unsigned short port, const std::string& listenAddress) {
    stop();
    const auto path = m_userDataFolder / kGuestQueueFileName;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        try {
            const auto bytes = settings::readWholeFile(path);
            const auto queue = GuestQueue::parse(std::string(bytes.begin(), bytes.end()),
                                                 readGuestSettings(m_userDataFolder).limits);
            if (queue) {
                m_book.setQueue(*queue);
            } else {
                qCWarning(logGuests)
                    << "the kept guests' queue is damaged; starting empty:" << path.c_str();
            }
        } catch (const FileError& error) {
            qCWarning(logGuests) << "the kept guests' queue cannot be read:" << error.what();
        }
    }
    refreshSongs(true);
    const std::string token = newGuestToken();
    m_api = std::make_unique<GuestApi>(token, m_book, std::string(guestPage()));
    m_server = std::make_unique<GuestServer>(
        [api = m_api.get()](const HttpRequest& request) { return api->handle(request); });
    // Only this machine's own networks: a guest's phone is on the same network as the host.
    m_server->setPeerFilter([subnets = localSubnets()](const std::string& peer) {
        return onLocalNetwork(peer, subnets);
    });
    unsigned short bound = 0;
    try {
        bound = m_server->start(listenAddress, port);
    } catch (const std::exception& error) {
        qCWarning(logGuests) << "the guests' server cannot listen on port" << port << ":"
                             << error.what();
        m_server.reset();
        m_api.reset();
        return {};
    }
    const std::string host = listenAddress == "0.0.0.0" ? lanAddress() : listenAddress;
    m_address = QStringLiteral("http://%1:%2/?t=%3")
                    .arg(QString::fromStdString(host))
                    .arg(bound)
                    .arg(QString::fromStdString(token));
    m_refresh->start();
    emit runningChanged(true);
    emit queueChanged();
    return m_address;
}

void GuestsHost::stop() {
    if (m_server) m_server->stop();
    m_server.reset();
    m_api.reset();  // the token with it
    m_refresh->stop();
    if (!m_address.isEmpty()) {
        m_address.clear();
        emit runningChanged(false);
    }
}

std::optional<GuestSongPlace> GuestsHost::placeOf(const std::string& id) const {
    if (!m_places) return std::nullopt;
    const auto it = m_places->find(id);
    if (it == m_places->end()) return std::nullopt;
    return it->second;
}

void GuestsHost::refreshSongs(bool force) {
    const GuestSongSources sources =
        m_sources ? m_sources() : GuestSongSources{m_userDataFolder, {}};
    if (!force && m_gathered == sources) return;
    // One gathering at a time, and the window never waits for one: a change seen meanwhile
    // is taken at the next look.
    if (m_gatheringBusy) return;
    m_gathered = sources;
    m_gatheringBusy = true;
    // A disc index of 32,767 songs takes a while to read: not on the window's thread.
    if (m_gathering.joinable()) m_gathering.join();
    m_gathering = std::thread([this, sources, alive = std::weak_ptr<bool>(m_alive),
                               retired = std::move(m_retired)]() mutable {
        // The list before last goes here: freeing 34,000 titles is no work for the window.
        retired.reset();
        GuestSongList list = gatherGuestSongs(sources);
        // The search's folded titles are made here too: the window only swaps pointers.
        auto places = std::make_shared<const std::unordered_map<std::string, GuestSongPlace>>(
            std::move(list.places));
        auto catalog = std::make_shared<const SongCatalog>(std::move(list.songs));
        m_gatheringBusy = false;
        QMetaObject::invokeMethod(
            this,
            [this, places, catalog, alive] {
                if (alive.expired()) return;
                m_places = places;
                m_retired = m_book.setCatalog(catalog);
                qCInfo(logGuests) << "songs for guests:" << m_places->size();
            },
            Qt::QueuedConnection);
    });
}

void GuestsHost::keep(const std::string& kept) {
    // The server's thread and the window's both change the queue: one write at a time.
    std::lock_guard lock(m_keeping);
    try {
        settings::writeFileAtomically(
            m_userDataFolder / kGuestQueueFileName,
            std::span(reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size()));
    } catch (const FileError& error) {
        qCWarning(logGuests) << "the guests' queue cannot be kept:" << error.what();
    }
}

}  // namespace melodrix::guests
