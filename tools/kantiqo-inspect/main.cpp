// kantiqo-inspect: prints, as JSON, what the player's core computes for a file. Dispatches the
// subcommand to the command groups listed below.
#include <exception>
#include <iostream>
#include <string>

#include "command.h"

namespace melodrix::inspect {
namespace {

// Adding a command group: one line here (and its source file in CMakeLists.txt).
CommandGroup (*const kGroups[])() = {
    lyricsCommands,
};

void printUsage(std::ostream& out) {
    out << "usage: kantiqo-inspect COMMAND ARGS...\n";
    for (const auto group : kGroups) {
        for (const auto& command : group()) out << "  " << command.name << " " << command.usage << "\n";
    }
}

}  // namespace

}  // namespace melodrix::inspect

int main(int argc, char** argv) {
    using namespace melodrix::inspect;
    if (argc < 2) {
        printUsage(std::cerr);
        return 2;
    }
    const std::string name = argv[1];
    for (const auto group : kGroups) {
        for (const auto& command : group()) {
            if (command.name != name) continue;
            try {
                const int status = command.run(parseArguments(argc - 2, argv + 2), std::cout);
                std::cout << "\n";
                return status;
            } catch (const UsageError& e) {
                std::cerr << "kantiqo-inspect " << name << ": " << e.message << "\nusage: kantiqo-inspect "
                          << name << " " << command.usage << "\n";
                return 2;
            } catch (const std::exception& e) {  // FileError and anything a damaged input raises
                std::cerr << "kantiqo-inspect " << name << ": " << e.what() << "\n";
                return 1;
            }
        }
    }
    std::cerr << "kantiqo-inspect: unknown command \"" << name << "\"\n";
    printUsage(std::cerr);
    return 2;
}
