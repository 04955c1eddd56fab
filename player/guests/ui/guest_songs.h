// The songs guests can ask for, gathered by the program: the disc's song index and the karaoke
// files of the chosen folder and of the play-list folders. The server gets only ids and
// titles; where each song lies stays here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "player/guests/song_catalog.h"

namespace melodrix::guests {

struct GuestSongPlace {
    bool disc = false;
    int discNumber = 0;          // disc songs: the catalogue number
    std::filesystem::path file;  // karaoke files
};

struct GuestSongList {
    std::vector<SongEntry> songs;
    std::unordered_map<std::string, GuestSongPlace> places;  // by id
};

struct GuestSongSources {
    std::filesystem::path userDataFolder;  // its NewList.lst and PlayLists
    std::filesystem::path currentFolder;   // the karaoke files' folder; empty: none
    bool operator==(const GuestSongSources&) const = default;
};

// Reads the disc index and lists the folders; what cannot be read is left out.
GuestSongList gatherGuestSongs(const GuestSongSources& sources);

// The machine's address on the local network (the first IPv4 address of an interface that is
// up and not the loopback, private ranges first); "127.0.0.1" when there is none.
std::string lanAddress();

// The machine's own IPv4 networks (address and mask of each interface that is up), and
// whether `address` lies on one of them or is a loopback address: the server lets only
// these in, so a machine with a public address is not open to the internet.
struct Subnet {
    std::uint32_t address = 0;  // host order
    std::uint32_t mask = 0;
};
std::vector<Subnet> localSubnets();
bool onLocalNetwork(const std::string& address, const std::vector<Subnet>& subnets);

// 128 random bits from the system's generator, as 32 hexadecimal digits.
std::string newGuestToken();

}  // namespace melodrix::guests
