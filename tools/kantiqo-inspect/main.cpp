// kantiqo-inspect: prints, as JSON, what the player's core computes for a file. Dispatches the
// subcommand to the commands of the library (command.h); "play" only where the media device is.
#include <exception>
#include <iostream>
#include <string>

#include "tools/kantiqo-inspect/command.h"
#ifdef MELODRIX_INSPECT_PLAY
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/media/inspect_play.h"
#include "tools/kantiqo-inspect/play_song.h"
#endif

namespace melodrix::inspect {
namespace {

void printUsage(std::ostream& out) {
    out << "usage: kantiqo-inspect COMMAND ARGS...\n";
    for (const auto& command : allCommands())
        out << "  " << command.name << " " << command.usage << "\n";
#ifdef MELODRIX_INSPECT_PLAY
    out << "  play FILE (MIDI, audio, MP3+G or zipped MP3+G, audio with .lrc) [--seconds S] "
           "[--every MS] [--tempo PERCENT] [--key SEMITONES] [--wav "
           "OUT.wav]\n";
#endif
}

#ifdef MELODRIX_INSPECT_PLAY
// "play" of an MP3+G or LRC song plays its audio: the file named is replaced by it.
int playSong(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::vector<std::string> kept;
    std::optional<PlayedSong> song;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) == 0) {
            ++i;  // every option of play takes a value
            continue;
        }
        try {
            song = resolvePlayedSong(arg);
        } catch (const std::exception& e) {
            std::cerr << "kantiqo-inspect play: " << e.what() << "\n";
            return 1;
        }
        if (song) {
            std::cout << song->note << std::endl;
            kept.push_back(song->audio.string());
            args[static_cast<std::size_t>(i)] = kept.back().data();
        }
        break;
    }
    const int status = melodrix::media::runInspectPlay(argc, args.data());
    if (song && !song->temporaryFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(song->temporaryFolder, ignored);
    }
    return status;
}
#endif

}  // namespace
}  // namespace melodrix::inspect

int main(int argc, char** argv) {
    using namespace melodrix::inspect;
    if (argc < 2) {
        printUsage(std::cerr);
        return 2;
    }
    const std::string name = argv[1];
#ifdef MELODRIX_INSPECT_PLAY
    // "play" runs the real media device with its own event loop and prints lines, not JSON.
    if (name == "play") return playSong(argc - 2, argv + 2);
#endif
    for (const auto& command : allCommands()) {
        if (command.name != name) continue;
        try {
            const int status = command.run(parseArguments(argc - 2, argv + 2), std::cout);
            std::cout << "\n";
            return status;
        } catch (const UsageError& e) {
            std::cerr << "kantiqo-inspect " << name << ": " << e.message
                      << "\nusage: kantiqo-inspect " << name << " " << command.usage << "\n";
            return 2;
        } catch (const std::exception& e) {  // FileError and anything a damaged input raises
            std::cerr << "kantiqo-inspect " << name << ": " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "kantiqo-inspect: unknown command \"" << name << "\"\n";
    printUsage(std::cerr);
    return 2;
}
