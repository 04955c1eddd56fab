/*
 * Tests the guests' side from song gathering to the widgets. The fixture writes a small song index
 * and a few files into a temporary folder, and the host tests start a real server on the loopback
 * address with a free port. Where the outcome depends on another thread, a timer or queued events,
 * the tests run the event loop with QTest::qWait or a signal spy instead of sleeping. The widget
 * tests read labels, list items and geometry, and act through buttons, keys and the mouse.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <functional>
#include <regex>

#include "player/disc/song_index.h"
#include "player/guests/http_test_client.h"
#include "player/guests/ui/guest_songs.h"
#include "player/guests/ui/guests_host.h"
#include "player/guests/ui/guests_screen_code.h"
#include "player/guests/ui/guests_window.h"
#include "player/guests/ui/next_singer_card.h"
#include "tests/support/qt_test_app.h"

namespace melodrix::guests {
namespace {

namespace fs = std::filesystem;

// Makes the missing parent folders first, since opening a stream does not create them. The stream
// is a temporary, so the file is flushed and closed before the function returns.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A song index of two songs, titles in cp1251.
void writeIndex(const fs::path& folder) {
    // Three records of equal size: the header in place 0, then the two songs in places 1 and 2.
    // The zero fill leaves the rest of the header empty.
    std::string bytes(3 * disc::kSongRecordSize, '\0');
    bytes[0] = 3;  // the count, header included
    disc::SongRecord a;
    a.number = 12;
    a.title = "\xCA\xE0\xEB\xE8\xED\xEA\xE0";  // "Калинка"
    disc::SongRecord b;
    b.number = 13;
    b.title = "Yesterday";
    const auto ra = a.toBytes();
    const auto rb = b.toBytes();
    std::copy(ra.begin(), ra.end(), bytes.begin() + disc::kSongRecordSize);
    std::copy(rb.begin(), rb.end(), bytes.begin() + 2 * disc::kSongRecordSize);
    writeFile(folder / disc::kSongIndexFileName, bytes);
}

// Gives each test its own temporary folder with four songs to find: two in the index, one in the
// songs folder and one in a play list. The folder is deleted with the fixture.
struct HostFixture : ::testing::Test {
    void SetUp() override {
        testApplication();
        data = fs::path(dir.path().toStdString()) / "data";
        songs = fs::path(dir.path().toStdString()) / "songs";
        writeIndex(data);
        writeFile(songs / "Ой, мороз.kar", "x");
        // This file and the hidden one below are decoys: the expected list of songs has neither.
        writeFile(songs / "notes.txt", "x");
        writeFile(songs / ".hidden.kar", "x");
        writeFile(data / "PlayLists" / "Party" / "Катюша.mid", "x");
    }
    std::unique_ptr<GuestsHost> makeHost() {
        // The lambda keeps a pointer to the fixture, so a host must not outlive it; the tests hold
        // theirs in local variables.
        return std::make_unique<GuestsHost>(data, [this] { return GuestSongSources{data, songs}; });
    }
    // Waits for the song list gathered on its own thread.
    void waitForSongs(GuestsHost& host, std::size_t count) {
        // Looks every 10 ms, at most 200 times, so it gives up after about two seconds. It does
        // not fail by itself then; the checks that follow in the test do.
        for (int i = 0; i < 200 && host.book().catalog()->size() < count; ++i) QTest::qWait(10);
    }

    QTemporaryDir dir;
    fs::path data, songs;
};

// Checks the order of the list (disc songs, the songs folder, play lists) and that an id gives
// away neither a path nor a file name.
TEST_F(HostFixture, SongsFromDiscFolderAndPlayListsWithOpaqueIds) {
    const auto list = gatherGuestSongs({data, songs});
    std::vector<std::string> titles;
    for (const auto& s : list.songs) {
        titles.push_back(s.title + "/" + s.kind);
        EXPECT_EQ(s.id.find('/'), std::string::npos) << s.id;
        EXPECT_EQ(s.id.find("мороз"), std::string::npos) << s.id;
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"12 Калинка/disc", "13 Yesterday/disc",
                                                "Ой, мороз/file", "Катюша/file"}));
    // Index 2 is the first song after the two disc songs. Its id is the key that leads back to the
    // real file.
    const auto& file = list.places.at(list.songs[2].id);
    EXPECT_EQ(file.file, songs / "Ой, мороз.kar");
    EXPECT_TRUE(list.places.at("d12").disc);
}

TEST(LocalNetwork, OnlyOwnNetworksAndLoopback) {
    // 192.168.1.10/24 and 10.0.0.5/8.
    const std::vector<Subnet> subnets = {{0xC0A8010A, 0xFFFFFF00}, {0x0A000005, 0xFF000000}};
    struct Case {
        const char* address;
        bool local;
    };
    for (const auto& c : std::vector<Case>{{"192.168.1.77", true},
                                           {"192.168.2.77", false},
                                           {"10.200.3.4", true},
                                           {"127.0.0.1", true},
                                           {"127.9.9.9", true},
                                           {"8.8.8.8", false},
                                           {"::1", false},
                                           {"not an address", false}}) {
        EXPECT_EQ(onLocalNetwork(c.address, subnets), c.local) << c.address;
    }
    // Under a zero mask every address would become 0 and match, so this entry has to be skipped.
    EXPECT_FALSE(onLocalNetwork("8.8.8.8", {{0, 0}}));  // no mask: no network at all
}

// Follows one order over HTTP through a stop and a second host on the same data folder: the queue
// must survive by way of the kept file, the token must not.
TEST_F(HostFixture, StartsWithNewTokenKeepsQueueAndForgetsTokenOnStop) {
    auto host = makeHost();
    const QString address = host->start(0, "127.0.0.1");
    // Group 1 is the port, group 2 the token of 32 hexadecimal digits. Port 0 was asked for, so
    // the address is where the test learns the real one.
    const std::regex form(R"(http://127\.0\.0\.1:(\d+)/\?t=([0-9a-f]{32}))");
    std::smatch m;
    const std::string text = address.toStdString();
    ASSERT_TRUE(std::regex_match(text, m, form)) << text;
    const auto port = static_cast<unsigned short>(std::stoi(m[1]));
    // Copied into a string, because the second match below fills m again.
    const std::string token = m[2];
    // The order below names a song by its id, so the list must be gathered first.
    waitForSongs(*host, 4);

    // The spy is attached before the request, so it records the signal from the start; wait() then
    // runs the event loop for up to two seconds.
    QSignalSpy changed(host.get(), &GuestsHost::queueChanged);
    testing::TestConnection c(port);
    EXPECT_EQ(c.request("POST", "/api/queue?t=" + token, R"({"singer":"Аня","song":"d12"})").status,
              201);
    EXPECT_TRUE(changed.wait(2000));
    host->stop();
    EXPECT_FALSE(host->running());

    // A new start: the queue is back, the old token is refused.
    auto again = makeHost();
    // The text needs a name of its own: the match results hold iterators into it and are read
    // further down.
    const std::string second = again->start(0, "127.0.0.1").toStdString();
    ASSERT_TRUE(std::regex_match(second, m, form));
    EXPECT_NE(m[2], token);
    testing::TestConnection d(static_cast<unsigned short>(std::stoi(m[1])));
    EXPECT_EQ(d.request("GET", "/api/queue?t=" + token).status, 403);
    const auto queue = d.request("GET", "/api/queue?t=" + std::string(m[2]));
    EXPECT_NE(queue.body.find(R"({"singer":"Аня","title":"12 Калинка"})"), std::string::npos)
        << queue.body;
}

// The song line has fewer fields than a full entry. The server must start all the same, with
// nobody waiting.
TEST_F(HostFixture, DamagedKeptQueueIsIgnored) {
    writeFile(data / kGuestQueueFileName, "melodrix-guest-queue 1\nsong\tonly two\n");
    auto host = makeHost();
    ASSERT_FALSE(host->start(0, "127.0.0.1").isEmpty());
    EXPECT_TRUE(host->book().read([](const GuestQueue& q) { return q.waiting().empty(); }));
}

// One singer's name holds HTML tags, which must appear letter by letter in the list.
TEST_F(HostFixture, WindowShowsAddressCodeAndNamesAsText) {
    auto host = makeHost();
    host->start(0, "127.0.0.1");
    waitForSongs(*host, 4);
    host->book().change([](GuestQueue& q) {
        q.add({"<b>Аня</b>", "d12", "12 Калинка"});
        q.add({"Боря", "d13", "13 Yesterday"});
        return 0;
    });
    GuestsWindow window(*host);
    QTest::qWait(50);
    ASSERT_EQ(window.queueList()->count(), 2);
    EXPECT_EQ(window.queueList()->item(0)->text(), QStringLiteral("<b>Аня</b> — 12 Калинка"));
    // The host moves Боря first.
    window.queueList()->setCurrentRow(1);
    // The button is found by its caption. With row 1 current, the click swaps the two waiting
    // songs.
    for (auto* b : window.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Выше")) b->click();
    }
    QTest::qWait(50);
    EXPECT_EQ(window.queueList()->item(0)->text(), QStringLiteral("Боря — 13 Yesterday"));

    const QImage code = qrCodeImage(host->address(), 4);
    ASSERT_FALSE(code.isNull());
    EXPECT_EQ(code.width(), code.height());
    // The quiet zone is white, the finder pattern's corner black.
    EXPECT_EQ(code.pixel(0, 0), qRgb(255, 255, 255));
    // The quiet zone is 4 modules of 4 pixels, so pixel 16, 16 is the first one of the code
    // itself.
    EXPECT_EQ(code.pixel(4 * 4, 4 * 4), qRgb(0, 0, 0));
}

TEST_F(HostFixture, ScreenShowsCodeWhileGuestsAreOnAndNoSongPlays) {
    auto host = makeHost();
    QWidget screen;
    screen.resize(800, 600);
    // isVisible() is true only when the parent is shown too, so the screen must be shown before
    // the panel is tested.
    screen.show();
    GuestsScreenCode code(*host, screen);
    EXPECT_FALSE(code.isVisible()) << "guests off";

    const QString first = host->start(0, "127.0.0.1");
    EXPECT_TRUE(code.isVisible());
    EXPECT_EQ(code.address(), first);
    // In the lower right corner, whole on the screen, and still there after a resize.
    EXPECT_TRUE(screen.rect().contains(code.geometry())) << code.geometry().x();
    // With a margin of 8 pixels the panel's last column is 791 on a width of 800, well past the
    // limit of 760.
    EXPECT_GT(code.geometry().right(), screen.width() - 40);
    EXPECT_GT(code.geometry().bottom(), screen.height() - 40);
    screen.resize(1000, 700);
    QTest::qWait(20);
    EXPECT_TRUE(screen.rect().contains(code.geometry()));
    EXPECT_GT(code.geometry().right(), 1000 - 40);
    EXPECT_GT(code.geometry().bottom(), 700 - 40);

    code.setSongPlaying(true);
    EXPECT_FALSE(code.isVisible()) << "a song plays";
    code.setSongPlaying(false);
    EXPECT_TRUE(code.isVisible()) << "the song ended";

    host->stop();
    EXPECT_FALSE(code.isVisible()) << "guests turned off";
    // A new start's token replaces the old one on the screen.
    const QString second = host->start(0, "127.0.0.1");
    EXPECT_TRUE(code.isVisible());
    EXPECT_EQ(code.address(), second);
    EXPECT_NE(second, first);
}

// Runs each way of ending the card and counts both signals, so a wrong or a doubled outcome shows
// up.
TEST(NextSingerCard, StartsAfterItsTimeOrAtOnceAndStopsOnEscape) {
    testApplication();
    QWidget window;
    window.resize(800, 600);
    window.show();
    struct Case {
        const char* name;
        std::function<void(NextSingerCard&)> act;
        int starts, stops;
    };
    const std::vector<Case> cases = {
        {"its time runs out", [](NextSingerCard&) { QTest::qWait(1300); }, 1, 0},
        {"Enter", [](NextSingerCard& c) { QTest::keyClick(&c, Qt::Key_Return); }, 1, 0},
        {"a click", [](NextSingerCard& c) { QTest::mouseClick(&c, Qt::LeftButton); }, 1, 0},
        {"Esc", [](NextSingerCard& c) { QTest::keyClick(&c, Qt::Key_Escape); }, 0, 1},
    };
    for (const auto& c : cases) {
        auto* card =
            new NextSingerCard(QStringLiteral("<b>Аня</b>"), QStringLiteral("Калинка"), &window, 1);
        // The card deletes itself once closed, so nothing here frees it; this pointer becomes null
        // at that moment.
        QPointer<NextSingerCard> alive(card);
        int starts = 0, stops = 0;
        QObject::connect(card, &NextSingerCard::start, [&] { ++starts; });
        QObject::connect(card, &NextSingerCard::stopped, [&] { ++stops; });
        EXPECT_EQ(card->text(), QStringLiteral("Следующий: <b>Аня</b> — Калинка")) << c.name;
        c.act(*card);
        // Closing only schedules the deletion, and the wait lets it happen.
        QTest::qWait(20);
        // A second key after the end changes nothing: one outcome only.
        if (alive) QTest::keyClick(alive.data(), Qt::Key_Return);
        EXPECT_EQ(starts, c.starts) << c.name;
        EXPECT_EQ(stops, c.stops) << c.name;
        EXPECT_TRUE(alive.isNull() || !alive->isVisible()) << c.name;
        QTest::qWait(20);
    }
}

}  // namespace
}  // namespace melodrix::guests
