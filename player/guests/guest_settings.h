// The guests' settings: a small text file of "name=value" lines in the user data folder
// (Guests.txt), so the host can change the port and the queue's limits. Missing names and
// values that do not read keep their defaults.
#pragma once

#include <filesystem>
#include <string_view>

#include "player/guests/guest_queue.h"

namespace melodrix::guests {

inline constexpr char kGuestSettingsFileName[] = "Guests.txt";

struct GuestSettings {
    unsigned short port = 8580;  // port=
    QueueLimits limits;          // perSinger= (1 to 50), total= (1 to 1000)
};

GuestSettings parseGuestSettings(std::string_view text);
// The file in `userDataFolder`; the defaults when it is missing or cannot be read.
GuestSettings readGuestSettings(const std::filesystem::path& userDataFolder);

}  // namespace melodrix::guests
